/*
 * Checks the serial controller on dictionaries alone: how it reads its port settings, and how it
 * prepares a trigger's commands for a trial. A settings entry is turned into numbers and
 * single-letter codes, and an entry lacking a required key gives no controller. Evaluation takes
 * the trigger's commands, asks the run for the values of expressions and returns a new dictionary
 * with the texts to send. Failures do not stop it: the value becomes "UNDEFINED" and the run
 * collects a warning.
 */
#include "devices/serialdevice/SerialController.h"
#include "devices/serialdevice/SerialTriggerEncoding_p.h"

#include "fakes/FakeDeviceRun.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::FakeDeviceRun;

// A complete entry from which the tests remove or change one key at a time. Its values differ from
// one another in meaning, so the expectations further down depend on them.
Dictionary serialEntry()
{
    return Dictionary{{"DeviceIndex", 2},      {"Speed", "9600"},           {"DataBits", "7"},
                      {"StopBits", "2"},       {"Parity", "Odd"},           {"Handshaking", "CTS"},
                      {"LocalEcho", true},     {"DeviceProduct", "Adaptor (Maker)"},
                      {"DeviceType", "Cedrus"}, {"DeviceUse", "Button Box"}};
}

TEST(SerialLiterals, BinaryAndHexadecimalLiterals)
{
    // A literal is a leading b or x in either case followed only by digits of that base. The
    // letter alone counts as well, but the C form 0x1F does not, because it starts with a digit.
    const struct {
        const char* text;
        bool literal;
    } formats[] = {{"b101", true}, {"B", true},      {"xAbC9", true}, {"X", true}, {"b102", false},
                   {"xG1", false}, {"0x1F", false},  {"12", false},   {"", false}, {"b 1", false}};
    for (const auto& f : formats)
        EXPECT_EQ(checkBinaryHexaFormat(QString::fromLatin1(f.text)), f.literal) << f.text;

    EXPECT_EQ(hex2dec(u"xABCD"), 0xABCDu);
    EXPECT_EQ(hex2dec(u"1-f"), 0x1Fu);  // other characters are skipped
    EXPECT_EQ(hex2dec(u""), 0u);
    // The nine digits need 33 bits; the topmost is lost and the lower 32 remain.
    EXPECT_EQ(hex2dec(u"x1FFFFFFFF"), 0xFFFFFFFFu);  // beyond 32 bits wraps
    EXPECT_EQ(bin2dec(u"101"), 5u);
    EXPECT_EQ(bin2dec(u""), 0u);
    EXPECT_EQ(bin2dec(u"12"), 4u);  // unchecked: 1 × 2 + 2
}

TEST(SerialControllerSettings, AnEntryLackingASettingGivesNoController)
{
    // Shows first that the complete entry is accepted, so that a null result below can only come
    // from the key removed.
    ASSERT_NE(SerialController::initWithSetting(serialEntry()), nullptr);
    // "DeviceType" and "DeviceUse" are in the entry but not in this list, as the test does not
    // claim that they are required.
    for (const char* required :
         {"DeviceIndex", "Speed", "DataBits", "StopBits", "Parity", "Handshaking", "LocalEcho", "DeviceProduct"}) {
        Dictionary entry = serialEntry().deepMutableCopy();
        entry.remove(QString::fromLatin1(required));
        EXPECT_EQ(SerialController::initWithSetting(entry), nullptr) << required;
    }
}

TEST(SerialControllerSettings, FieldsComeFromTheEntry)
{
    const auto controller = SerialController::initWithSetting(serialEntry());
    ASSERT_NE(controller, nullptr);
    // Ports count from one and the stored index from zero, so index 2 gives port 3.
    EXPECT_EQ(controller->port(), 3);
    EXPECT_EQ(controller->speed(), 9600);
    EXPECT_EQ(controller->dataBits(), 7);
    EXPECT_EQ(controller->stopBits(), 2);
    EXPECT_EQ(controller->parity(), 'o');
    EXPECT_EQ(controller->handshaking(), 'r');
    EXPECT_TRUE(controller->localEcho());
    EXPECT_EQ(controller->getDeviceType(), 1);
    EXPECT_EQ(controller->use(), 2);
    EXPECT_EQ(controller->nameDevice(), "Adaptor (Maker)");
    EXPECT_EQ(controller->getDeviceStatus(), -2);  // never opened

    // Each row changes one key and repeats the codes of the base entry for the rest: 'o', 'r', 1
    // and 2. A setting that disturbed another field would therefore be noticed.
    const struct {
        const char* key;
        const char* text;
        char parity;
        char handshaking;
        long type;
        long use;
    } choices[] = {
        {"Parity", "Even", 'e', 'r', 1, 2},           {"Parity", "None", 'n', 'r', 1, 2},
        {"Handshaking", "XON-XOFF", 'o', 's', 1, 2},  {"Handshaking", "CTS & DTR", 'o', 'h', 1, 2},
        {"Handshaking", "DTR", 'o', 't', 1, 2},       {"Handshaking", "None", 'o', 'n', 1, 2},
        {"DeviceType", "Remote PC", 'o', 'r', 0, 2},  {"DeviceUse", "Trigger In", 'o', 'r', 1, 1},
        {"DeviceUse", "Trigger Out", 'o', 'r', 1, 0},
    };
    for (const auto& c : choices) {
        // One controller is used for all rows but each starts from a fresh copy of the entry, so
        // setSetting() has to overwrite what the row before had set.
        Dictionary entry = serialEntry().deepMutableCopy();
        entry.setValue(QString::fromLatin1(c.key), c.text);
        ASSERT_TRUE(controller->setSetting(entry));
        EXPECT_EQ(controller->parity(), c.parity) << c.text;
        EXPECT_EQ(controller->handshaking(), c.handshaking) << c.text;
        EXPECT_EQ(controller->getDeviceType(), c.type) << c.text;
        EXPECT_EQ(controller->use(), c.use) << c.text;
    }
    // The table's own controller starts ready.
    EXPECT_EQ(SerialController().getDeviceStatus(), 1);
}

class SerialEvaluation : public ::testing::Test {
protected:
    // Wraps a single command in trigger settings, evaluates it and returns the resulting command.
    // The run belongs to the fixture, so warnings add up over several calls within one test.
    Dictionary evaluate(const char* name, const char* type, const char* value)
    {
        const Dictionary command{{"Command", name}, {"Type", type}, {"Value", value}};
        const Dictionary settings{{"Commands", Array{command}}};
        const std::optional<Dictionary> info = controller.evaluateData(settings, run, nullptr, 0.5f, nullptr);
        // A fatal assertion cannot be used in a function that returns a value, so the check only
        // records the failure and the next line substitutes an empty dictionary.
        EXPECT_TRUE(info.has_value());
        return info.value_or(Dictionary()).arrayValue("Commands").at(0).toDictionary();
    }

    LogCapture log;
    FakeDeviceRun run;
    SerialController controller;
};

TEST_F(SerialEvaluation, TTLValuesArePulseLengthsInFrames)
{
    run.values = {{"[Frames]", Value(2.6)}, {"[None]", Value(0)}, {"[Back]", Value(-1.0)}};
    // Pulse lengths are whole frames, so 2.6 is sent as "3". A positive length gives the mode
    // "On"; zero and negative ones give "OnOff". The plain "4" has no entry in the run's values
    // and still arrives as "4".
    const struct {
        const char* value;
        const char* sent;
        const char* mode;
    } cases[] = {{"[Frames]", "3", "On"}, {"[None]", "0", "OnOff"}, {"[Back]", "-1", "OnOff"}, {"4", "4", "On"}};
    for (const auto& c : cases) {
        const Dictionary command = evaluate("TTL", "RTS (pin7)", c.value);
        EXPECT_EQ(command.stringValue("Value"), c.sent) << c.value;
        EXPECT_EQ(command.stringValue("Mode"), c.mode) << c.value;
        EXPECT_EQ(command.stringValue("Type"), "RTS (pin7)");
    }
    EXPECT_TRUE(log.contains("Data evaluation for external trigger: '[Frames]' = 3 (Mode = On)"));
}

TEST_F(SerialEvaluation, ValuesAreEvaluatedUnlessSentAsTyped)
{
    // "xFF" is given a value as a trap: a literal must be sent as typed, so "255.000000" may not
    // appear in the result.
    run.values = {{"[TRIAL]", Value(7)}, {"xFF", Value("255.000000")}, {"[Level]", Value("0.250000")}};
    // The type decides for "write": "string" is sent as typed, brackets included, while "text" is
    // evaluated. A command that is not known, such as "pause", keeps its value untouched.
    const struct {
        const char* command;
        const char* type;
        const char* value;
        const char* sent;
    } cases[] = {
        {"send", "int", "[TRIAL]", "7"},        {"send", "byte", "xFF", "xFF"},
        {"send", "word", "b1010", "b1010"},     {"write", "float", "[Level]", "0.250000"},
        {"write", "string", "[TRIAL]", "[TRIAL]"}, {"write", "text", "[TRIAL]", "7"},
        {"pause", "int", "[TRIAL]", "[TRIAL]"},
    };
    for (const auto& c : cases) {
        const Dictionary command = evaluate(c.command, c.type, c.value);
        EXPECT_EQ(command.stringValue("Value"), c.sent) << c.command << " " << c.value;
        // The mode belongs to TTL commands only.
        EXPECT_FALSE(command.contains("Mode"));
    }
    EXPECT_TRUE(log.contains("Data evaluation for external trigger: '[TRIAL]' = 7"));
    // Values passed through as typed must not be reported as failed evaluations.
    EXPECT_TRUE(run.warnings.isEmpty());
}

TEST_F(SerialEvaluation, AValueThatCannotBeEvaluatedIsUndefinedWithAWarning)
{
    // An empty value is how the fake run reports an expression it could not evaluate.
    run.values = {{"[Missing]", Value()}};
    EXPECT_EQ(evaluate("send", "int", "[Missing]").stringValue("Value"), "UNDEFINED");
    ASSERT_EQ(run.warnings.size(), 1);
    EXPECT_EQ(run.warnings.at(0), "Failed to evaluate Serial message 'send [Missing] as int'");
    const Dictionary ttl = evaluate("TTL", "DTR (pin4)", "[Missing]");
    EXPECT_EQ(ttl.stringValue("Value"), "UNDEFINED");
    // Without a usable number the mode is the same as for a length of zero.
    EXPECT_EQ(ttl.stringValue("Mode"), "OnOff");
    EXPECT_EQ(run.warnings.size(), 2);
}

TEST_F(SerialEvaluation, SettingsOfTheWholeTriggerAreCopied)
{
    const Dictionary settings{{"Commands", Array{Dictionary{{"Command", "write"}, {"Type", "int"}, {"Value", "1"}},
                                                 "not a command"}},
                              {"ConcatenateData", true},
                              {"ConcatenateSeparator", ";"},
                              {"Endianness", "Big"},
                              {"Device", "Adaptor"}};
    const Dictionary info = controller.evaluateData(settings, run, nullptr, 0.f, nullptr).value();
    // The plain text among the commands is not a dictionary and is left out, so one command
    // remains of two.
    EXPECT_EQ(info.arrayValue("Commands").count(), 1);
    EXPECT_TRUE(info.boolValue("ConcatenateData"));
    EXPECT_EQ(info.stringValue("ConcatenateSeparator"), ";");
    EXPECT_EQ(info.stringValue("Endianness"), "Big");
    EXPECT_FALSE(info.contains("Device"));  // the runner adds it
    // A missing byte order stays missing; evaluation fills in no default, so whoever reads the
    // result must allow for its absence.
    EXPECT_FALSE(controller.evaluateData(Dictionary{}, run, nullptr, 0.f, nullptr)->contains("Endianness"));
}

}  // namespace
}  // namespace tp
