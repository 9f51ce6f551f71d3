/*
 * Opens a serial response pad, identifies it with short query commands, resets and reads its
 * clocks, sets its trial alarm and polls its key packets. Opening prepares the line, then stores
 * what each answer yields in the caller's Dictionary; a pad silent to the product or model query
 * is closed again. That Dictionary is the state shared between calls: the pollers take the held
 * keys and model number from it, hand them with the raw packet to ExtractKeyPressData, and put the
 * new held keys back. A pad therefore has to be opened with the same Dictionary before it is
 * polled.
 */
#include "devices/pads/CedrusResponsePad_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/core/DeviceWait.h"
#include "devices/pads/CedrusModels_p.h"
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialDiagnostics.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tp {

namespace {

constexpr int kPadBaud = 115200;
constexpr int kSwitchedBaud = 57600;
constexpr int kIdentificationTries = 10;
constexpr double kSettle = 0.5;        // after opening, closing and mode changes
constexpr double kQueryWait = 0.25;    // between a product or model query and its read
constexpr double kShortWait = 0.1;     // between a version or name query and its read; after alarms
constexpr double kPollWait = 0.001;    // after each poll of key packets
constexpr double kAnswerPoll = 0.0002;  // between polls for a time packet
constexpr double kSlowReset = 0.001;
// The packet length as the decimal text that "aread" parses. It has to equal kCedrusPacketSize,
// because a full packet is recognised by comparing the returned length with that constant.
constexpr char kPacketSizeText[] = "6";

// Everything waiting at the port; empty when nothing came or the read failed.
QByteArray readAll(int port)
{
    QByteArray data;
    int length = 0;
    // A failed read looks the same as silence, so callers that ask again simply go on to their
    // next try.
    if (serialComm("read", port, nullptr, &data, &length) != kSerialOK)
        return {};
    return data;
}

// A query written, the given pause, then what came back.
QByteArray ask(int port, const char* query, double pause)
{
    WriteDev(port, query);
    // The pause is required: reads never wait, so a read straight after the write would find the
    // port still empty. The write's result is not checked; a failed write shows up as an empty
    // answer.
    deviceWait(pause);
    return readAll(port);
}

// A query asked up to ten times until something comes back; empty when nothing ever did.
QByteArray askUntilAnswered(int port, const char* query)
{
    // Each try costs the full 0.25 s pause, so a silent pad is given up after about 2.5 s.
    for (int attempt = 0; attempt < kIdentificationTries; ++attempt)
        if (QByteArray answer = ask(port, query, kQueryWait); !answer.isEmpty())
            return answer;
    return {};
}

// Looks the answer's character up in the model table. An unknown character sets only the model ID,
// so modelNo and Buttons are not written in that case.
void storeModel(Dictionary& info, char answer)
{
    const CedrusModel* model = cedrusModelForAnswer(answer);
    if (!model) {
        info.setValue(deviceKey(DeviceKey::modelID), QString::fromLatin1(kUnknownCedrusModel));
        return;
    }
    info.setValue(deviceKey(DeviceKey::modelID), QString::fromLatin1(model->modelID));
    info.setValue(deviceKey(DeviceKey::modelNo), model->modelNo);
    info.setValue(deviceKey(DeviceKey::Buttons), model->buttons);
}

// Turns an ASCII digit into its number: '2' is 50 and '0' is 48, which gives 2. Only the first
// character counts, and an empty answer leaves the key unwritten.
void storeVersionDigit(Dictionary& info, DeviceKey k, const QByteArray& answer)
{
    if (!answer.isEmpty())
        info.setValue(deviceKey(k), int(answer.at(0)) - int('0'));
}

// The identification after the product query: model, version, name, base clock, trial alarm.
int identify(int port, Dictionary& info, char product)
{
    info.setValue(deviceKey(DeviceKey::productID), QString::fromLatin1(cedrusProductForAnswer(product)));
    deviceWait(kSettle);
    const QByteArray model = askUntilAnswered(port, "_d3");
    // The model is required, so silence here closes the port and fails the whole open, although
    // productID is already stored. The version and name queries below are asked once, and their
    // silence is tolerated.
    if (model.isEmpty()) {
        CedrusResponseBox_Close(port);
        return -1;
    }
    storeModel(info, model.at(0));
    storeVersionDigit(info, DeviceKey::VersionMajor, ask(port, "_d4", kShortWait));
    storeVersionDigit(info, DeviceKey::VersionMinor, ask(port, "_d5", kShortWait));
    if (const QByteArray name = ask(port, "_d1", kShortWait); !name.isEmpty())
        info.setValue(deviceKey(DeviceKey::Name), QString::fromLatin1(name));
    // Holds the host time at which the base clock was zeroed, or -1.0 when that write failed; the
    // failure does not end the identification.
    info.setValue(deviceKey(DeviceKey::ResetTime), CedrusResponseBox_ResetBaseTimer(port));
    return CedrusResponseBox_StopTrialAlarm(port);
}

// Switches the pad to 57600 baud and opens the port again at that speed.
int switchBaud(int port)
{
    WriteDev(port, "c10");
    deviceWait(kSettle);
    WriteDev(port, "f7");
    deviceWait(kSettle);
    WriteDev(port, "f1\x03");
    deviceWait(kSettle);
    // The port must be closed before the new speed can be set, because "open" on a port that is
    // already open is refused with kSerialAlreadyOpen.
    CloseDev(port);
    deviceWait(kSettle);
    return OpenDev(port, kSwitchedBaud);
}

// Brackets the write with two host times and returns their midpoint as the moment of the reset:
// 5.0000 and 5.0004 give 5.0002. The shorter the write, the tighter this estimate.
double resetClock(int port, const char* command, const char* clockName)
{
    const double t0 = GetSecsSinceStartTime();
    const int result = WriteDev(port, command);
    const double t1 = GetSecsSinceStartTime();
    if (result != kSerialOK)
        return -1.0;
    // A slow write is only reported. The midpoint is still returned, with a wider uncertainty.
    if (t1 - t0 > kSlowReset)
        serialPrint("Warning: Cedrus Response Pad %s Timer Reset slow: %f > 1 ms\n", clockName, (t1 - t0) * 1000.0);
    return (t0 + t1) / 2.0;
}

long heldKeys(const Dictionary& info)
{
    return static_cast<long>(info.longLongValue(deviceKey(DeviceKey::Status)));
}

long modelNumber(const Dictionary& info)
{
    return info.intValue(deviceKey(DeviceKey::modelNo));
}

void storeHeldKeys(Dictionary& info, long status)
{
    info.setValue(deviceKey(DeviceKey::Status), static_cast<long long>(status));
}

}  // namespace

int OpenDev(int port, int baud)
{
    // A baud of 115200 gives "115200,n,8,1", the form the "open" command expects.
    const QByteArray configuration = QByteArray::number(baud) + ",n,8,1";
    if (const int result = serialComm("open", port, configuration.constData(), nullptr, nullptr); result != kSerialOK)
        return result;
    if (const int result = serialComm("hshake", port, "n", nullptr, nullptr); result != kSerialOK)
        return result;
    // The "hshake" command has already purged the port, so the read below finds only what arrived
    // during this pause.
    deviceWait(kSettle);
    if (!readAll(port).isEmpty())
        serialPrint("CedrusResponseBox: Open: Purged some trash data...\n");
    return kSerialOK;
}

int CloseDev(int port)
{
    deviceWait(kSettle);
    WriteDev(port, "f7");
    // Gives "f7" time to leave, since the purge below would discard it if it were still in the
    // output queue. The results of the write and the purge are ignored so that the close is always
    // attempted.
    deviceWait(kSettle);
    serialComm("purge", port, nullptr, nullptr, nullptr);
    return serialComm("close", port, nullptr, nullptr, nullptr);
}

int WriteDev(int port, const char* text)
{
    // Not returned to the caller, but "write" refuses to run without a place for the count.
    int length = 0;
    const int result = serialComm("write", port, text, nullptr, &length);
    if (result != kSerialOK)
        serialPrint("Error serial write '%s'\n", text);
    return result;
}

int CedrusResponseBox_Open(int port, bool switchBaudRate, bool, Dictionary& info)
{
    serialPrint("Opening Cedrus...\n");
    if (const int result = OpenDev(port, kPadBaud); result != kSerialOK)
        return result;
    if (switchBaudRate) {
        if (const int result = switchBaud(port); result != kSerialOK)
            return result;
    } else {
        WriteDev(port, "c10");
        deviceWait(kSettle);
    }
    // Starts from no held keys, because each later packet is decoded against the stored status.
    storeHeldKeys(info, 0);
    const QByteArray product = askUntilAnswered(port, "_d2");
    if (product.isEmpty()) {
        CedrusResponseBox_Close(port);
        return -1;
    }
    return identify(port, info, product.at(0));
}

int CedrusResponseBox_Close(int port)
{
    serialPrint("Closing Cedrus...\n");
    return CloseDev(port);
}

double CedrusResponseBox_ResetBaseTimer(int port)
{
    return resetClock(port, "e1", "Base");
}

double CedrusResponseBox_ResetRTTimer(int port)
{
    return resetClock(port, "e5", "RT");
}

double CedrusResponseBox_GetBaseTimer(int port, double* hostTime)
{
    // Taken before the write, so that the interval up to the first answer byte covers the whole
    // round trip.
    const double t0 = GetSecsSinceStartTime();
    if (WriteDev(port, "e3") != kSerialOK)
        return -1.0;
    double fetchTime = -1.0;
    double waited = 0.0;
    QByteArray packet;
    int length = 0;
    for (;;) {
        // "aread" returns the bytes gathered so far and keeps them until all are there, so the
        // length grows from poll to poll, for example 0, 4, 6.
        if (serialComm("aread", port, kPacketSizeText, &packet, &length) != kSerialOK)
            return -1.0;
        // Stamps the first byte, not the complete packet, so the time the rest of the packet takes
        // does not shift the midpoint.
        if (length > 0 && fetchTime < 0.0)
            fetchTime = GetSecsSinceStartTime();
        if (length == kCedrusPacketSize)
            break;
        // Tested after the read, so a packet that came during the last pause is still accepted.
        // The purge removes a partial packet that would otherwise stand at the front of the next
        // read.
        if (waited >= kCedrusAnswerTimeout) {
            serialPrint("Error in receiveAndParseTimePacket: No time packet from box within %g s!\n",
                        kCedrusAnswerTimeout);
            serialComm("purge", port, nullptr, nullptr, nullptr);
            return -1.0;
        }
        waited += deviceWait(kAnswerPoll);
    }
    // A key packet already waiting would be taken first and end up here, so pending key packets
    // should be flushed before the clock is queried.
    if (packet.at(0) != 'e' || packet.at(1) != '3') {
        serialPrint("Error in receiveAndParseTimePacket: Received invalid event packet [Not starting with 'e3','%c' "
                    "instead] from box!\n",
                    packet.at(0));
        serialComm("purge", port, nullptr, nullptr, nullptr);
        return -1.0;
    }
    // The query is placed halfway through the round trip: sent at 10.000 and first answered at
    // 10.004 gives 10.002.
    if (hostTime)
        *hostTime = (t0 + fetchTime) / 2.0;
    return cedrusPacketMilliseconds(packet.constData()) * 0.001;
}

int CedrusResponseBox_StartTrialAlarm(int port, double period)
{
    // Rounds to whole milliseconds and clamps to the 32-bit range before the cast, because
    // converting an out-of-range double to an integer is undefined.
    const double milliseconds = std::clamp(std::round(period * 1000.0), 0.0, 4294967295.0);
    const auto value = static_cast<std::uint32_t>(milliseconds);
    // A period of 1.5 s is 1500, or 0x5DC, and goes out as the bytes DC 05 00 00 after "e2".
    const char command[] = {'e',
                            '2',
                            static_cast<char>(value & 0xFF),
                            static_cast<char>((value >> 8) & 0xFF),
                            static_cast<char>((value >> 16) & 0xFF),
                            static_cast<char>((value >> 24) & 0xFF)};
    appLog(QString::asprintf("StartTrialAlarm (%u): %x%x%x%x", value, unsigned(value & 0xFF),
                             unsigned((value >> 8) & 0xFF), unsigned((value >> 16) & 0xFF), unsigned(value >> 24)));
    int length = sizeof command;
    // Uses "send" with an explicit count because the period usually contains zero bytes, at which
    // "write" would stop.
    const int result = serialComm("send", port, command, nullptr, &length);
    deviceWait(kShortWait);
    return result;
}

int CedrusResponseBox_StopTrialAlarm(int port)
{
    const int result = WriteDev(port, "e20000");
    deviceWait(kShortWait);
    return result;
}

int CedrusResponseBox_GetTrialAlarmPeriod(int port)
{
    const int result = WriteDev(port, "_e2");
    deviceWait(kShortWait);
    const QByteArray answer = readAll(port);
    // A full answer is three characters and four period bytes; another length is not logged. The
    // casts to uint8_t keep a byte such as 0xDC from being sign-extended when printed.
    if (answer.size() == 7)
        appLog(QString::asprintf("Trial Alarm Period (%d): %c%c%c%x%x%x%x s", int(answer.size()), answer.at(0),
                                 answer.at(1), answer.at(2), unsigned(std::uint8_t(answer.at(3))),
                                 unsigned(std::uint8_t(answer.at(4))), unsigned(std::uint8_t(answer.at(5))),
                                 unsigned(std::uint8_t(answer.at(6)))));
    return result;
}

long CedrusResponseBox_FlushEvents(int port, Dictionary& info, bool keepStatus)
{
    long status = heldKeys(info);
    const long modelNo = modelNumber(info);
    QByteArray packet;
    int length = 0;
    int held = 0;  // bytes of a partial packet kept by the port
    // Until a poll brings no new byte: a partial packet that stops growing ends the flush too.
    for (;;) {
        const int result = serialComm("aread", port, kPacketSizeText, &packet, &length);
        deviceWait(kPollWait);
        // With polls of 4, 6 and 0 bytes, held goes 4, 0, and the third poll ends the loop. With 4
        // and 4 the second poll ends it, and the partial packet stays in the port's buffer.
        if (result != kSerialOK || length == held)
            break;
        held = length < kCedrusPacketSize ? length : 0;
        // Other full packets are taken and dropped. The status is carried from one key packet to
        // the next, so their order matters.
        if (length == kCedrusPacketSize && packet.at(0) == 'k')
            status = ExtractKeyPressData(port, packet.constData(), length, modelNo, status).status;
    }
    const long result = keepStatus ? status : 0;
    storeHeldKeys(info, result);
    return result;
}

cedrusEvent CedrusResponseBox_GetButtons(int port, Dictionary& info)
{
    QByteArray packet;
    int length = 0;
    const int result = serialComm("aread", port, kPacketSizeText, &packet, &length);
    deviceWait(kPollWait);
    cedrusEvent event;
    event.status = heldKeys(info);
    if (result != kSerialOK || length == 0)
        return event;
    // The bytes reported here remain in the port's buffer, so a later poll can still return the
    // completed packet.
    if (length != kCedrusPacketSize) {
        serialPrint("wrong number of bytes (%d):", length);
        for (char byte : packet)
            serialPrint(" %02x", unsigned(std::uint8_t(byte)));
        serialPrint("\n");
        return event;
    }
    event = ExtractKeyPressData(port, packet.constData(), length, modelNumber(info), event.status);
    // A time of -1.0 marks a packet that gave no event, and the stored held keys then stay as they
    // were.
    if (event.time != -1.0)
        storeHeldKeys(info, event.status);
    return event;
}

cedrusEvent CedrusResponseBox_WaitButtonPress(int port, Dictionary& info)
{
    for (;;) {
        const cedrusEvent event = CedrusResponseBox_GetButtons(port, info);
        // Releases are passed over here, but GetButtons has already recorded them in the held
        // keys. There is no time limit.
        if (event.time != -1.0 && event.action == 1)
            return event;
    }
}

cedrusEvent CedrusResponseBox_WaitButtons(int port, Dictionary& info)
{
    QByteArray bytes;
    for (;;) {
        bytes = readAll(port);
        if (!bytes.isEmpty())
            break;
        deviceWait(kPollWait);
    }
    // Unlike WaitButtonPress, this returns the first decoding whatever it is, including a release
    // or a result without an event.
    const cedrusEvent event =
        ExtractKeyPressData(port, bytes.constData(), int(bytes.size()), modelNumber(info), heldKeys(info));
    if (event.time != -1.0)
        storeHeldKeys(info, event.status);
    return event;
}

}  // namespace tp
