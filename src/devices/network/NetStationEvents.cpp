/*
 * Encodes one event as a binary message in a fixed buffer and computes the times it carries.
 * encodeNetStationEvent hands the fields in wire order to an EventWriter, which stops writing at
 * the first piece that does not fit; the fields are therefore written unchecked and the overflow
 * is tested once at the end. Only then is the length, unknown until that point, filled in near the
 * front. The key types offered by the editor and the codes sent to the station come from one
 * table, so the two cannot drift apart.
 */
#include "devices/network/NetStationEvents.h"

#include "devices/core/DeviceKeys_p.h"
#include "model/files/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tp {

namespace {

constexpr int kMaxShortText = 255;  // label, description: an 8-bit length
constexpr int kMaxKeys = 255;       // an 8-bit count
constexpr int kMaxKeyData = std::numeric_limits<std::uint16_t>::max();
constexpr int kCodeLength = 4;

enum class KeyData { Bool, Short, Long, Float, Double, FourCharacters, Text };

struct KeyType {
    const char* editorType;  // as the editor stores it
    const char* code;        // as the station reads it
    KeyData data;
};

constexpr std::array<KeyType, 7> kKeyTypes{{
    {"bool", "bool", KeyData::Bool},
    {"short", "shor", KeyData::Short},
    {"long", "long", KeyData::Long},
    {"float", "sing", KeyData::Float},
    {"double", "doub", KeyData::Double},
    {"type", "type", KeyData::FourCharacters},
    {"TEXT", "TEXT", KeyData::Text},
}};
// What a stored key of an unknown type is sent as.
constexpr const KeyType& kFallbackKeyType = kKeyTypes.back();

// The comparison is exact and case-sensitive: "Bool" is not "bool" and is sent as TEXT.
const KeyType& keyTypeOf(const QString& editorType)
{
    for (const KeyType& type : kKeyTypes)
        if (editorType == QLatin1String(type.editorType))
            return type;
    return kFallbackKeyType;
}

char asciiOf(QChar c)
{
    return c.unicode() < 0x80 ? char(c.unicode()) : '?';
}

// Appends to a fixed buffer; once something does not fit, nothing more is written and the
// message is refused.
class EventWriter {
public:
    explicit EventWriter(NetStationEventBuffer& buffer) : buffer(buffer) {}

    bool overflowed() const { return overflow; }
    int size() const { return length; }

    // Writes nothing when the buffer is full; like the other writing methods it reports this
    // through overflowed() alone.
    void byte(std::uint8_t value)
    {
        if (room(1))
            buffer[std::size_t(length++)] = value;
    }
    // Writes the lowest byte first whatever the machine's own byte order: 300, which is 0x012C,
    // becomes 2C 01. Going through the unsigned type gives negative numbers their two's complement
    // bytes, so -2 as a 16-bit number becomes FE FF.
    template <typename T>
    void number(T value)
    {
        using Bits = std::make_unsigned_t<T>;
        const Bits bits = Bits(value);
        if (!room(int(sizeof(T))))
            return;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            buffer[std::size_t(length++)] = std::uint8_t(bits >> (8 * i));
    }
    // The caller must keep count within the text's length, as it is not checked here. A UTF-16
    // unit takes one byte, with '?' for anything outside ASCII, so a count of characters is also
    // the count of bytes.
    void text(QStringView characters, int count)
    {
        if (!room(count))
            return;
        for (int i = 0; i < count; ++i)
            buffer[std::size_t(length++)] = std::uint8_t(asciiOf(characters[i]));
    }
    // Exactly four characters: the first four, blanks after a shorter text.
    void fourCharacters(QStringView characters)
    {
        if (!room(kCodeLength))
            return;
        for (int i = 0; i < kCodeLength; ++i)
            buffer[std::size_t(length++)] = std::uint8_t(i < characters.size() ? asciiOf(characters[i]) : ' ');
    }
    // A type code: four ASCII characters.
    void typeCode(const char* characters)
    {
        if (!room(kCodeLength))
            return;
        for (int i = 0; i < kCodeLength; ++i)
            buffer[std::size_t(length++)] = std::uint8_t(characters[i]);
    }
    // Overwrites two bytes already written and does not check the position, so it belongs after
    // the overflow test.
    void setLengthField(int position, std::uint16_t value)
    {
        buffer[std::size_t(position)] = std::uint8_t(value);
        buffer[std::size_t(position + 1)] = std::uint8_t(value >> 8);
    }

private:
    bool room(int count)
    {
        // The flag stays set once raised. Otherwise a short field could still fit after a longer
        // one was left out, and the message would be complete in size but wrong in content.
        if (overflow || length + count > kNetStationEventCapacity)
            overflow = true;
        return !overflow;
    }

    NetStationEventBuffer& buffer;
    int length = 0;
    bool overflow = false;
};

// A value as text: a stored text as it is (no copy of its characters), any other value written out.
QString textOf(const Value& value)
{
    return value.toString();
}

// A text with an 8-bit length field.
void shortText(EventWriter& out, const QString& text)
{
    const int count = std::min(int(text.size()), kMaxShortText);
    out.byte(std::uint8_t(count));
    out.text(text, count);
}

// Writes a 16-bit length and then the data; the two must agree in every case, because a reader
// finds the next key by this length.
void keyData(EventWriter& out, const KeyType& type, const QString& value)
{
    switch (type.data) {
    case KeyData::Bool:
        out.number(std::uint16_t(1));
        // Only the exact text "YES" gives 1; "yes", "true" and "1" give 0.
        out.byte(value == QLatin1String("YES") ? 1 : 0);
        return;
    case KeyData::Short:
        out.number(std::uint16_t(2));
        // Narrowing keeps the low 16 bits: 40000 would go out as -25536.
        out.number(std::int16_t(intValueOf(value)));
        return;
    case KeyData::Long:
        out.number(std::uint16_t(4));
        out.number(std::int32_t(intValueOf(value)));
        return;
    case KeyData::Float:
        out.number(std::uint16_t(4));
        // The bit pattern goes through the integer writer to get the same byte order: 1.0 is
        // 0x3F800000 and becomes 00 00 80 3F.
        out.number(std::bit_cast<std::uint32_t>(float(doubleValueOf(value))));
        return;
    case KeyData::Double:
        out.number(std::uint16_t(8));
        out.number(std::bit_cast<std::uint64_t>(doubleValueOf(value)));
        return;
    case KeyData::FourCharacters:
        out.number(std::uint16_t(kCodeLength));
        out.fourCharacters(value);
        return;
    case KeyData::Text: {
        const int count = std::min(int(value.size()), kMaxKeyData);
        out.number(std::uint16_t(count));
        out.text(value, count);
        return;
    }
    }
}

void keys(EventWriter& out, const Value& list)
{
    const Array keys = list.isArray() ? list.toArray() : Array();
    // The count precedes the keys on the wire, so the list is walked twice. Both passes must skip
    // the same elements, or the count byte would not match what follows. Of 300 valid keys the
    // first 255 are sent, and a value that is no array gives a count of 0.
    int count = 0;
    for (const Value& element : keys)
        count += element.isDictionary() ? 1 : 0;
    count = std::min(count, kMaxKeys);
    out.byte(std::uint8_t(count));
    for (const Value& element : keys) {
        if (count == 0)
            break;
        if (!element.isDictionary())
            continue;
        --count;
        const Dictionary entry = element.toDictionary();
        const KeyType& type = keyTypeOf(textOf(entry.value(deviceKey(DeviceKey::Type))));
        out.fourCharacters(textOf(entry.value(deviceKey(DeviceKey::Name))));
        out.typeCode(type.code);
        keyData(out, type, textOf(entry.value(deviceKey(DeviceKey::Value))));
    }
}

void keepRefusal(const QString& code)
{
    // A fixed array avoids building a string for the log line; its extra byte stays zero and ends
    // the text.
    char name[kCodeLength + 1] = {};
    for (int i = 0; i < kCodeLength && i < code.size(); ++i)
        name[i] = asciiOf(code[i]);
    keepLogLine("Warning in sendataNetStation: the event '%s' would exceed %d bytes and was not sent", name,
                kNetStationEventCapacity);
}

}  // namespace

// Built once, in the order of kKeyTypes. The editor's type column exchanges indexes into this list
// with its view, while the rows store the names.
const QStringList& netStationKeyTypes()
{
    static const QStringList names = [] {
        QStringList list;
        for (const KeyType& type : kKeyTypes)
            list << QLatin1String(type.editorType);
        return list;
    }();
    return names;
}

std::int32_t netStationMilliseconds(MonotonicTime startTime, MonotonicTime date)
{
    const double milliseconds = std::round(std::chrono::duration<double, std::milli>(date - startTime).count());
    // Clamped before the conversion, since converting a double outside the integer's range is
    // undefined. The upper limit is reached after about 24.8 days; a date before startTime gives a
    // negative result.
    return std::int32_t(std::clamp(milliseconds, double(std::numeric_limits<std::int32_t>::min()),
                                   double(std::numeric_limits<std::int32_t>::max())));
}

std::int32_t netStationOnset(const Dictionary& info, MonotonicTime startTime)
{
    const Value time = info.value(deviceKey(DeviceKey::Time));
    const std::optional<MonotonicTime> runStart = GetStartTime();
    // A "Time" held as text is not a number and takes this path too.
    if (!time.isNumber() || !runStart) {
        keepLogLine("Warning: Time not set in NetStation event, set to current time!");
        return netStationMilliseconds(startTime, MonotonicClock::now());
    }
    // Moves the time from the run's zero to the controller's: with a run started 10 s after
    // startTime, a "Time" of 2.5 gives 12500.
    return netStationMilliseconds(startTime, *runStart + secondsToDuration(time.toDouble()));
}

// Returns the number of bytes to send, or -1 when the event does not fit; the buffer then holds an
// incomplete message that must not be sent.
int encodeNetStationEvent(const Dictionary& info, std::int32_t onset, NetStationEventBuffer& buffer)
{
    EventWriter out(buffer);
    const QString code = textOf(info.value(deviceKey(DeviceKey::Code)));
    out.byte('D');
    out.number(std::uint16_t(0));  // filled once the length is known
    out.number(onset);
    out.number(std::int32_t(info.value(deviceKey(DeviceKey::Duration)).toInt()));
    out.fourCharacters(code);
    shortText(out, textOf(info.value(deviceKey(DeviceKey::Label))));
    shortText(out, textOf(info.value(deviceKey(DeviceKey::Description))));
    keys(out, info.value(deviceKey(DeviceKey::Keys)));
    if (out.overflowed()) {
        keepRefusal(code);
        return -1;
    }
    // The length leaves out the 'D' and its own two bytes. An event with empty label and
    // description and no keys takes 1 + 2 + 4 + 4 + 4 + 1 + 1 + 1 = 18 bytes, so the field holds
    // 15.
    out.setLengthField(1, std::uint16_t(out.size() - 3));
    return out.size();
}

}  // namespace tp
