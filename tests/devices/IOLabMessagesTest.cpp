/*
 * Feeds hand-made eight-byte box messages to the decoding, command and text functions and compares
 * the results with tables, so no button box is needed. Decoding takes the status before a message
 * and returns an event carrying the status after it, so a caller has to pass that status on from
 * one message to the next. Button codes found from a button and port then select the label that
 * the event log prints.
 */
#include "devices/buttonbox/IOLabMessages.h"

#include "fakes/FakeIOLabBox.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::boxMessage;

TEST(IOLabMessages, EventsDecodeIntoTheCommonStatus)
{
    // Expected values run raw, port, action, button, buttonID, time, status. Key 4 down turns
    // 0x401 into 0x009: bit 3 is set, the alarm bit 0x400 is cleared and bit 0 stays. Inputs clear
    // the alarm bit too but set no bit of their own, and their button is the raw byte shifted
    // right by four, so 0x80 gives 8. Only the heartbeat row sets 0x400.
    const struct {
        const char* what;
        IOLabMessage message;
        long statusBefore;
        iolabEvent expected;
    } cases[] = {
        {"key 4 down clears the alarm bit", boxMessage('D', 3, 1234), 0x401, {3, 1, 1, 3, 4, 1.234, 0x009}},
        {"key 4 up", boxMessage('U', 3, 1500), 0x009, {3, 1, 0, 3, 4, 1.5, 0x001}},
        {"key 8 down", boxMessage('D', 7, 0), 0, {7, 1, 1, 7, 8, 0.0, 0x080}},
        {"input 0 down keeps the keys", boxMessage('D', 0x40, 2000), 0x402, {0x40, 3, 1, 4, 9, 2.0, 0x002}},
        {"input 1 up", boxMessage('U', 0x80, 2001), 0x002, {0x80, 3, 0, 8, 10, 2.001, 0x002}},
        {"an unknown line", boxMessage('D', 0x20, 5), 0, {0x20, 3, 1, 2, 0, 0.005, 0}},
        {"heartbeat", boxMessage('H', 0, 0xFFFFFFFF), 0x004, {10, 10, 1, 10, 11, 4294967.295, 0x404}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const iolabEvent event = ioLabBox_NextEventFromMessage(nullptr, c.message, c.statusBefore);
        EXPECT_EQ(event.raw, c.expected.raw);
        EXPECT_EQ(event.port, c.expected.port);
        EXPECT_EQ(event.action, c.expected.action);
        EXPECT_EQ(event.button, c.expected.button);
        EXPECT_EQ(event.buttonID, c.expected.buttonID);
        // The box counts in milliseconds and the event in seconds, so 1234 becomes 1.234. The
        // heartbeat row uses the largest counter, which must be read as unsigned or its time would
        // turn negative.
        EXPECT_DOUBLE_EQ(event.time, c.expected.time);
        EXPECT_EQ(event.status, c.expected.status);
    }
}

TEST(IOLabMessages, OtherMessagesAreNoEvents)
{
    // Capturing has to start before the call, because the notice goes to standard output and not
    // to the log. The 75 in it is the character code of 'K'.
    testing::internal::CaptureStdout();
    const iolabEvent event = ioLabBox_NextEventFromMessage(nullptr, boxMessage('K', 0xFF, 77), 0x405);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unprocessed msg: 75\n");
    // A time of -1 marks the result as no event. The status comes back unchanged, alarm bit
    // included, so it can still be carried forward.
    EXPECT_EQ(event.time, -1.0);
    EXPECT_EQ(event.status, 0x405);
}

TEST(IOLabMessages, ButtonCodesAndLabels)
{
    // The same button number means different things on different ports: 8 is out of range on port
    // 1 but is Input 1 on port 3. Button 10 gives the alarm's code on port 1 as well as on port
    // 10.
    const struct {
        int button;
        int port;
        int code;
        const char* label;
    } cases[] = {
        {0, 1, 1, "Key 1"},   {7, 1, 8, "Key 8"},   {8, 1, 0, "Unknown"},      {4, 3, 9, "Input 0"},
        {8, 3, 10, "Input 1"}, {5, 3, 0, "Unknown"}, {10, 10, 11, "Trial Alarm"}, {10, 1, 11, "Trial Alarm"},
        {3, 2, 0, "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << "/" << c.port);
        EXPECT_EQ(ioLabBox_FindButtonCode(c.button, c.port), c.code);
        EXPECT_EQ(ioLabBox_ButtonLabel(c.code), QLatin1String(c.label));
    }
    EXPECT_EQ(ioLabBox_ButtonLabel(-1), "Unknown");
    EXPECT_EQ(ioLabBox_ButtonLabel(12), "Unknown");
}

TEST(IOLabMessages, CommandsAndTheRepliesTheyAwait)
{
    // A reply of 0 means that nothing is awaited. 'G' and 'R' share the reply 'K', so that reply
    // alone does not tell which of them was answered.
    const struct {
        std::uint8_t command;
        std::uint8_t reply;
    } cases[] = {
        {'Q', 0}, {'H', 'H'}, {'M', 'M'}, {'T', 'T'}, {'G', 'K'}, {'R', 'K'}, {'Y', 'Y'}, {'D', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(char(c.command));
        EXPECT_EQ(ioLabReplyKind(c.command), c.reply);
    }
    EXPECT_EQ(ioLabCommand('M', 0, 0x0C, 0x0F), (IOLabMessage{'M', 0, 0x0C, 0x0F, 0, 0, 0, 0}));
    // The counter fills the last four bytes, highest byte first.
    EXPECT_EQ(ioLabCounter(IOLabMessage{'K', 0, 0, 0, 0x01, 0x02, 0x03, 0x04}), 0x01020304u);
}

TEST(IOLabMessages, TextForms)
{
    const struct {
        const char* text;
        int fields;
        IOLabMessage message;
    } cases[] = {
        {"0x51,0x00,0x00,0x00,0x00,0x00,0x00,0x00", 8, {0x51, 0, 0, 0, 0, 0, 0, 0}},
        {"0x48,0x00,0xFA,0x00,0x00,0x00,0x00,0x00", 8, {0x48, 0, 0xFA, 0, 0, 0, 0, 0}},
        {"0x4d,0x0,0xc,0xff,0x1,0x2,0x3,0x4", 8, {0x4D, 0, 0x0C, 0xFF, 1, 2, 3, 4}},
        // Only two hexadecimal digits a byte: the rest stops the scan.
        {"0x4D,0x123,0x00", 2, {0x4D, 0x12, 9, 9, 9, 9, 9, 9}},
        {"0x59", 1, {0x59, 9, 9, 9, 9, 9, 9, 9}},
        {"nonsense", 0, {9, 9, 9, 9, 9, 9, 9, 9}},
        {"", 0, {9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The 9s show which bytes the scan left alone: a short text changes only the fields it
        // holds and returns their number.
        IOLabMessage message{9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ioLabBox_sscanf_message(c.text, message), c.fields);
        EXPECT_EQ(message, c.message);
    }

    char text[64];
    ioLabBox_sprintf_message(text, sizeof text, IOLabMessage{0x48, 0, 0xFA, 0, 0x12, 0, 0, 0xFF});
    // Values are written without zero padding, so 0 becomes 0x0, and the scan must accept that
    // shorter form to read the text back.
    EXPECT_STREQ(text, "0x48,0x0,0xFA,0x0,0x12,0x0,0x0,0xFF");
    IOLabMessage back{};
    EXPECT_EQ(ioLabBox_sscanf_message(text, back), 8);
    EXPECT_EQ(back, (IOLabMessage{0x48, 0, 0xFA, 0, 0x12, 0, 0, 0xFF}));

    char tooSmall[8];
    ioLabBox_sprintf_message(tooSmall, sizeof tooSmall, back);
    // Eight bytes hold seven characters and the terminator, so the text is cut rather than written
    // past the buffer.
    EXPECT_STREQ(tooSmall, "0x48,0x");
}

TEST(IOLabMessages, EventInfoLogsEachField)
{
    LogCapture log;
    // Status 0x401 is logged as 1 because decoding has already cleared the alarm bit.
    ioLabBox_EventInfo(ioLabBox_NextEventFromMessage(nullptr, boxMessage('D', 0x80, 250), 0x401));
    EXPECT_EQ(log.lines(), (QStringList{"             raw: 128", "            port: 3", "          action: 1",
                                        "          button: 8", "        buttonID: Input 1",
                                        "         rawtime: 0.250000", "          status: 1"}));
}

}  // namespace
}  // namespace tp
