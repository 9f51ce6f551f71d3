// The recording station's event message, its evaluation for a trial and its editor, without a
// connection.
#include "devices/network/NetStationController.h"
#include "devices/network/NetStationEvents.h"

#include "fakes/FakeDeviceRun.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tp {
namespace {

// Returns an empty array when the encoder refuses the event. That cannot be mistaken for a
// message, since even an event with empty texts and no keys takes 18 bytes. The bytes are copied,
// so the result outlives the local buffer.
QByteArray encode(const Dictionary& info, std::int32_t onset = 0)
{
    NetStationEventBuffer buffer;
    const int length = encodeNetStationEvent(info, onset, buffer);
    return length < 0 ? QByteArray() : QByteArray(reinterpret_cast<const char*>(buffer.data()), length);
}

// An event message read back field by field; consistent when every length field agrees with what
// follows it and the message ends with its last key.
struct ReadEvent {
    bool consistent = false;
    // Stays -1 when the message does not begin with "D", as reading stops there.
    int lengthField = -1;
    QByteArray code, label, description;
    struct Key {
        QByteArray name, type, data;
    };
    std::vector<Key> keys;
};

// Walks the message in the order it is sent: "D", a two-byte length, four bytes each of onset and
// duration, a four-byte code, label and description each behind a one-byte length, a one-byte key
// count, then the keys. Every later position depends on the lengths before it, so one wrong length
// shifts all that follows and shows up in the final check.
ReadEvent readEvent(const QByteArray& message)
{
    ReadEvent event;
    int at = 0;
    // Moves on by the full count even when fewer bytes are left. A cut message therefore ends with
    // the position beyond its size and is reported as inconsistent.
    auto take = [&](int count) {
        const QByteArray part = message.mid(at, count);
        at += count;
        return part;
    };
    // Numbers are sent lowest byte first, so the loop starts at the last byte: 13 00 reads as
    // 0x0013, which is 19. It goes by the bytes actually taken, so a cut field is not read beyond
    // its end.
    auto number = [&](int count) {
        const QByteArray part = take(count);
        int value = 0;
        for (int i = part.size() - 1; i >= 0; --i)
            value = value << 8 | std::uint8_t(part[i]);
        return value;
    };
    if (take(1) != "D")
        return event;
    event.lengthField = number(2);
    take(8);
    event.code = take(4);
    event.label = take(number(1));
    event.description = take(number(1));
    const int count = number(1);
    // Stops at the end of the message even if the count promises more keys; the comparison of the
    // count with the keys read then fails.
    for (int k = 0; k < count && at < message.size(); ++k) {
        ReadEvent::Key key;
        key.name = take(4);
        key.type = take(4);
        key.data = take(number(2));
        event.keys.push_back(key);
    }
    // The length field leaves out the "D" and its own two bytes, hence the 3: a 22-byte message
    // states 19.
    event.consistent = at == message.size() && event.lengthField == message.size() - 3
                    && int(event.keys.size()) == count;
    return event;
}

// Label and description are empty so that the first key always starts at byte 18: 1 + 2 + 8 + 4 +
// 1 + 1 + 1. Other tests rely on that offset.
Dictionary eventWithKeys(const Array& keys, const QString& code = QStringLiteral("STIM"))
{
    return Dictionary{{"Duration", "100"}, {"Code", code}, {"Label", ""}, {"Description", ""}, {"Keys", keys}};
}

// The settings have no "Keys" entry at all, which must encode as a count of zero. The size is the
// fixed 18 bytes plus the four letters of the label.
TEST(NetStationEvent, AnEventWithoutKeysIsTwentyTwoBytes)
{
    const QByteArray message =
        encode(Dictionary{{"Duration", "100"}, {"Code", "STIM"}, {"Label", "lab1"}, {"Description", ""}}, 250);
    EXPECT_EQ(message.toHex(), QByteArray("44"           // "D"
                                          "1300"         // 19 bytes follow
                                          "fa000000"     // onset 250 ms
                                          "64000000"     // duration 100 ms
                                          "5354494d"     // "STIM"
                                          "04" "6c616231"  // "lab1"
                                          "00"           // no description
                                          "00"));        // no keys
}

TEST(NetStationEvent, EachKeyTypeSendsItsCodeAndData)
{
    struct Case {
        const char* type;
        const char* value;
        const char* keyHex;  // type code, data length, data
    };
    // Only the exact text "YES" is true; "yes" sends 0. Numbers go lowest byte first, so 70000,
    // which is 0x11170, becomes 70 11 01 00. Values of the type "type" are cut or padded with
    // spaces to four characters, and a character outside ASCII is sent as a question mark.
    const Case cases[] = {
        {"bool", "YES", "626f6f6c" "0100" "01"},
        {"bool", "yes", "626f6f6c" "0100" "00"},
        {"short", "-2", "73686f72" "0200" "feff"},
        {"long", "70000", "6c6f6e67" "0400" "70110100"},
        {"float", "1.5", "73696e67" "0400" "0000c03f"},
        {"double", "0.25", "646f7562" "0800" "000000000000d03f"},
        {"type", "ABCDEF", "74797065" "0400" "41424344"},
        {"type", "AB", "74797065" "0400" "41422020"},
        {"TEXT", "hello", "54455854" "0500" "68656c6c6f"},
        {"TEXT", "caf\xc3\xa9", "54455854" "0400" "6361663f"},
        // A stored key of a type the editor never offered goes as text.
        {"colour", "red", "54455854" "0300" "726564"},
    };
    for (const Case& c : cases) {
        const QByteArray message =
            encode(eventWithKeys(Array{Dictionary{{"Name", "key1"}, {"Type", c.type}, {"Value", QString::fromUtf8(c.value)}}}));
        // Checked before the slice below, which means something only if the lengths in front of
        // the key are right.
        ASSERT_TRUE(readEvent(message).consistent) << c.type;
        EXPECT_EQ(message.mid(18).toHex(), QByteArray("6b657931") + c.keyHex) << c.type << " " << c.value;
    }
}

TEST(NetStationEvent, LengthFieldsAlwaysAgreeWithTheirContents)
{
    Array manyKeys;
    // The key count is a single byte, so 300 keys must be cut to 255, the last being k254. At 11
    // bytes a key they take 2805 bytes, which stays below the message limit, so only the count is
    // tested here.
    for (int i = 0; i < 300; ++i)
        manyKeys.append(Dictionary{{"Name", QStringLiteral("k%1").arg(i)}, {"Type", "bool"}, {"Value", "YES"}});
    Dictionary longTexts = eventWithKeys(Array{Dictionary{{"Name", "key10"}, {"Type", "long"}, {"Value", "1"}}}, "AB");
    // Text lengths are single bytes too. If the length alone wrapped, 300 would be sent as 44 and
    // the 256 below as 0, while the text ran on; both texts must be cut to 255 instead.
    longTexts.setValue("Label", QString(300, QLatin1Char('l')));
    longTexts.setValue("Description", QString(256, QLatin1Char('d')));

    const ReadEvent texts = readEvent(encode(longTexts));
    ASSERT_TRUE(texts.consistent);
    EXPECT_EQ(texts.code, "AB  ");
    EXPECT_EQ(texts.label, QByteArray(255, 'l'));
    EXPECT_EQ(texts.description, QByteArray(255, 'd'));
    ASSERT_EQ(texts.keys.size(), 1u);
    // Key names take exactly four characters, so "key10" loses its last one. Names that differ
    // only after the fourth character become the same on the wire.
    EXPECT_EQ(texts.keys[0].name, "key1");

    const ReadEvent keys = readEvent(encode(eventWithKeys(manyKeys, "LONGCODE")));
    ASSERT_TRUE(keys.consistent);
    EXPECT_EQ(keys.code, "LONG");
    EXPECT_EQ(keys.keys.size(), 255u);
    EXPECT_EQ(keys.keys.back().name, "k254");
}

TEST(NetStationEvent, AnEventOverFourKilobytesIsRefusedWithAWarning)
{
    LogCapture log;
    // An event with one text key needs 28 bytes besides the text: 18 before the key, then 4 for
    // its name, 4 for its type and 2 for its data length. This text fills the 4096 bytes exactly;
    // the next is one byte longer and must be refused whole, not cut.
    const Dictionary fits = eventWithKeys(Array{Dictionary{{"Name", "text"}, {"Type", "TEXT"}, {"Value", QString(4096 - 28, 'x')}}});
    const Dictionary over = eventWithKeys(Array{Dictionary{{"Name", "text"}, {"Type", "TEXT"}, {"Value", QString(4096 - 27, 'x')}}});
    EXPECT_EQ(encode(fits).size(), 4096);
    NetStationEventBuffer buffer;
    EXPECT_EQ(encodeNetStationEvent(over, 0, buffer), -1);
    EXPECT_TRUE(log.contains("Warning in sendataNetStation: the event 'STIM' would exceed 4096 bytes and was not sent"));
}

TEST(NetStationEvent, OnsetsCountFromTheControllersMaking)
{
    // Called before the start time is dereferenced below, which needs one to be set.
    GetSecsSinceStartTime();
    const MonotonicTime runStart = *GetStartTime();
    const MonotonicTime made = runStart + secondsToDuration(1.0);
    // Event times count from the run's start but onsets from the controller's making, here one
    // second later: 3.5 s minus 1 s gives 2500 ms. In the next line the remaining 0.4 ms comes out
    // as 0.
    EXPECT_EQ(netStationOnset(Dictionary{{"Time", 3.5}}, made), 2500);
    EXPECT_EQ(netStationOnset(Dictionary{{"Time", 1.0004}}, made), 0);

    LogCapture log;
    const MonotonicTime twoSecondsAgo = MonotonicClock::now() - std::chrono::seconds(2);
    const std::int32_t untimed = netStationOnset(Dictionary(), twoSecondsAgo);
    EXPECT_GE(untimed, 2000);
    // The clock is read again after the call, so it gives an upper bound however slowly the test
    // runs; a fixed limit could fail on a busy machine.
    EXPECT_LE(untimed, netStationMilliseconds(twoSecondsAgo, MonotonicClock::now())) << "the time of sending";
    EXPECT_TRUE(log.contains("Warning: Time not set in NetStation event, set to current time!"));
}

TEST(NetStationEvaluation, ValuesAreEvaluatedForTheTrial)
{
    test::FakeDeviceRun run;
    // "TRIAL" without brackets has a value on purpose: if plain text were evaluated, the label
    // would come out as "evaluated". The empty value of "[NONE]" stands for an expression that
    // fails.
    run.values = {{"[TRIAL]", 7}, {"[COND]", "3"}, {"[NONE]", Value()}, {"TRIAL", "evaluated"}};
    NetStationController controller;
    const Dictionary settings{
        {"Duration", 100},
        {"Code", "STIM"},
        {"Description", "trial start"},
        {"Time", 1.25},
        {"Keys", Array{Dictionary{{"Name", "cond"}, {"Type", "long"}, {"Value", "[COND]"}},
                       Dictionary{{"Name", "miss"}, {"Type", "TEXT"}, {"Value", "[NONE]"}}}}};

    struct LabelCase {
        const char* label;
        const char* sent;
    };
    for (const LabelCase& c : {LabelCase{"[TRIAL]", "7"}, LabelCase{"TRIAL", "TRIAL"}, LabelCase{"[TRIAL", "[TRIAL"}}) {
        // Each case gets its own copy, so a label set for one does not reach the shared settings.
        Dictionary withLabel = settings.deepMutableCopy();
        withLabel.setValue("Label", c.label);
        const std::optional<Dictionary> info = controller.evaluateData(withLabel, run, nullptr, 0.5f, nullptr);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->value("Label"), Value(c.sent)) << c.label;
        // The duration was given as a number and comes back as text, whereas the time below stays
        // a number.
        EXPECT_EQ(info->value("Duration"), Value("100"));
        EXPECT_EQ(info->value("Code"), Value("STIM"));
        EXPECT_EQ(info->value("Description"), Value("trial start"));
        EXPECT_EQ(info->value("Time"), Value(1.25));
        EXPECT_EQ(info->value("Keys"),
                  Value(Array{Dictionary{{"Name", "cond"}, {"Type", "long"}, {"Value", "3"}},
                              Dictionary{{"Name", "miss"}, {"Type", "TEXT"}, {"Value", "UNDEFINED"}}}));
    }
    // One warning for each pass of the loop, all from "[NONE]". The unclosed "[TRIAL" is sent as
    // it stands and adds none.
    EXPECT_EQ(run.warnings.count(), 3);
    EXPECT_EQ(run.warnings.first(), "Failed to evaluate NetStation message 'miss = [NONE]'");
}

TEST(NetStationEditor, KeyRowsAreAddedEditedAndRemoved)
{
    NetStationController controller;
    NetStationEventEditor& editor = controller.eventEditor();
    controller.addKey();
    controller.addKey();
    EXPECT_EQ(editor.selectedRow, 1);
    EXPECT_EQ(editor.objectValue("KeyName", 1), Value("key2"));
    EXPECT_EQ(editor.objectValue("TypeName", 1), Value(6));  // "TEXT" in the pop-up
    EXPECT_EQ(editor.objectValue("ValueName", 1), Value("undefined"));

    // The type cell takes an index into the pop-up, not a name; index 2 is stored as "long", as
    // the properties read below show.
    editor.setObjectValue(2, "TypeName", 0);
    editor.setObjectValue(9, "TypeName", 0);  // no such type: unchanged
    editor.setObjectValue("42", "ValueName", 0);
    // Removal acts on the selected row, so the second row is chosen explicitly. The selection then
    // falls back to the row before it.
    editor.selectedRow = 1;
    controller.removeKey();
    EXPECT_EQ(editor.selectedRow, 0);
    controller.addKey();
    // With one row left, the new row is called "key2" again, so the name of a removed row can
    // return.
    EXPECT_EQ(editor.objectValue("KeyName", 1), Value("key2"));

    const Dictionary keys = controller.getEventProperties();
    EXPECT_EQ(keys.value("Keys"), Value(Array{Dictionary{{"Name", "key1"}, {"Type", "long"}, {"Value", "42"}},
                                              Dictionary{{"Name", "key2"}, {"Type", "TEXT"}, {"Value", "undefined"}}}));
    EXPECT_TRUE(NetStationEventEditor::isFourCharacterText("STIM"));
    EXPECT_FALSE(NetStationEventEditor::isFourCharacterText("STIM1"));
}

TEST(NetStationEditor, SettingsRoundTripAndMissingTextsShowTheirNames)
{
    NetStationController controller;
    // Holds values that tidying would damage: a fractional duration, a line break in the
    // description and trailing spaces in a key name. All must survive unchanged.
    const Dictionary settings{{"Duration", 16.5},
                              {"Code", "resp"},
                              {"Label", "[TRIAL]"},
                              {"Description", "a\nb"},
                              {"Keys", Array{Dictionary{{"Name", "rt  "}, {"Type", "double"}, {"Value", "[RT]"}}}}};
    controller.setEventProperties(settings);
    EXPECT_EQ(controller.getEventProperties(), settings);

    // Loading empty settings must replace everything loaded before, the key rows included.
    controller.setEventProperties(Dictionary());
    EXPECT_EQ(controller.getEventProperties(),
              (Dictionary{{"Duration", 0.0}, {"Code", "code"}, {"Label", "label"}, {"Description", "description"},
                          {"Keys", Array()}}));
}

}  // namespace
}  // namespace tp
