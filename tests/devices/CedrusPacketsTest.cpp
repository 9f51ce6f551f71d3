/*
 * Checks how the key packets of Cedrus response pads become events, and how a pad's model decides
 * the code, mask and label of a key. The packet helper builds the six bytes a pad would send,
 * ExtractKeyPressData decodes them into a cedrusEvent, and CedrusResponseBox_EventInfo logs such
 * an event. The keys already held go in as the last argument of the decoder and come back,
 * updated, in the event's status. The model tables are tested on their own first, since the
 * decoder's buttonID is the code they give.
 */
#include "devices/pads/CedrusModels_p.h"
#include "devices/pads/CedrusPackets_p.h"
#include "model/files/Log.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace tp {
namespace {

// Builds one packet: the letter k, a byte with the key, the action and the port, then the time in
// four bytes. The key must be 1 to 8 and the port 0 to 15, or their bits run into each other. Key
// 4 pressed on port 0 gives (3 << 5) | 0x10 = 112, the raw value logged in the last test.
QByteArray packet(int key, bool pressed, std::uint32_t milliseconds, int port = 0)
{
    QByteArray bytes("k");
    bytes += char(((key - 1) << 5) | (pressed ? 0x10 : 0) | port);
    // Lowest byte first: 0x01020304 is sent as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes += char((milliseconds >> (8 * i)) & 0xFF);
    return bytes;
}

// A key number is first turned into the model's button code, and the code into a mask. On the 530
// the two numberings differ: key 2 is code 1 with mask 0x8. Code 0 means that the model has no
// such button, and its mask is 0. On the 400, code 6 has mask 0x100 and not the next bit after
// 0x10.
TEST(CedrusModels, KeysGiveTheCommonMaskOfTheirModel)
{
    const struct {
        long modelNo;
        int key;
        int code;
        int mask;
    } cases[] = {
        {530, 2, 1, 0x8},   {530, 7, 2, 0x10}, {530, 4, 3, 0x1}, {530, 6, 4, 0x2}, {530, 5, 5, 0x4},
        {530, 1, 0, 0},     {530, 3, 0, 0},    {530, 8, 0, 0},   {730, 7, 7, 0x40}, {730, 8, 0, 0},
        {830, 8, 8, 0x80},  {834, 1, 1, 0x1},  {400, 5, 5, 0x10}, {400, 6, 6, 0x100}, {400, 7, 0, 0},
        {999, 1, 0, 0},     {834, 0, 0, 0},    {834, 9, 0, 0},
    };
    for (const auto& c : cases) {
        const int code = CedrusResponseBox_FindButtonCode(c.key, c.modelNo);
        EXPECT_EQ(code, c.code) << c.modelNo << " key " << c.key;
        EXPECT_EQ(cedrusButtonMask(code, c.modelNo), c.mask) << c.modelNo << " key " << c.key;
    }
}

TEST(CedrusModels, AnswersNameModelsAndProducts)
{
    const struct {
        char answer;
        const char* modelID;
        int modelNo;
        int buttons;
    } models[] = {{'1', "RB-530", 530, 5}, {'2', "RB-730", 730, 7}, {'3', "RB-830", 830, 8},
                  {'4', "RB-834", 834, 8}, {'E', "LSC-400", 400, 6}};
    for (const auto& m : models) {
        const CedrusModel* model = cedrusModelForAnswer(m.answer);
        // Stops the test here on a null model, because the next checks read through the pointer.
        ASSERT_NE(model, nullptr) << m.answer;
        EXPECT_STREQ(model->modelID, m.modelID);
        EXPECT_EQ(model->modelNo, m.modelNo);
        EXPECT_EQ(model->buttons, m.buttons);
    }
    // An unknown answer gives a null model, but a product name is given for it all the same, the
    // text "Unknown".
    EXPECT_EQ(cedrusModelForAnswer('5'), nullptr);
    EXPECT_STREQ(cedrusProductForAnswer('0'), "Lumina");
    EXPECT_STREQ(cedrusProductForAnswer('1'), "VoiceKey");
    EXPECT_STREQ(cedrusProductForAnswer('2'), "RB response pad");
    EXPECT_STREQ(cedrusProductForAnswer('9'), "Unknown");
}

TEST(CedrusModels, LabelsOfCodes)
{
    EXPECT_STREQ(CedrusResponseBox_ButtonLabel(1, 530), "Top");
    EXPECT_STREQ(CedrusResponseBox_ButtonLabel(5, 530), "Middle");
    // A code beyond the buttons of a known model has no label and gives null, whereas an unknown
    // model gives the text "Unknown".
    EXPECT_EQ(CedrusResponseBox_ButtonLabel(6, 530), nullptr);
    EXPECT_STREQ(CedrusResponseBox_ButtonLabel(7, 730), "Key7");
    EXPECT_EQ(CedrusResponseBox_ButtonLabel(8, 730), nullptr);
    EXPECT_STREQ(CedrusResponseBox_ButtonLabel(6, 400), "TTL");
    EXPECT_STREQ(CedrusResponseBox_ButtonLabel(1, 123), "Unknown");
}

TEST(CedrusPackets, KeyPacketsDecodeIntoEventsAndHeldKeys)
{
    // The status is built from the key number and not from the code: key 2 sets bit 1, so 0x40 |
    // 0x02 = 0x42, while buttonID is the 530's code 1. The time arrives in milliseconds and is
    // stored in seconds.
    const cedrusEvent press = ExtractKeyPressData(1, packet(2, true, 0x01020304).constData(), 6, 530, 0x40);
    EXPECT_EQ(press.port, 0);
    EXPECT_EQ(press.action, 1);
    EXPECT_EQ(press.button, 2);
    EXPECT_EQ(press.buttonID, 1);
    EXPECT_DOUBLE_EQ(press.time, 0x01020304 * 0.001);
    EXPECT_EQ(press.status, 0x42);

    // A release clears only its own bit: key 7 is 0x40, so 0x42 becomes 0x02 and key 2 stays held.
    const cedrusEvent release = ExtractKeyPressData(1, packet(7, false, 900).constData(), 6, 834, 0x42);
    EXPECT_EQ(release.status, 0x02);
    EXPECT_EQ(release.buttonID, 7);

    // A second port's keys are held in bits 8-15.
    EXPECT_EQ(ExtractKeyPressData(1, packet(3, true, 5, 1).constData(), 6, 834, 0).status, 0x400);
    // Ports above 7 have no bits: the held keys stay as they were.
    EXPECT_EQ(ExtractKeyPressData(1, packet(8, true, 5, 9).constData(), 6, 834, 0x1).status, 0x1);
}

TEST(CedrusPackets, ShortOrForeignPacketsGiveNoEvent)
{
    // The complaints are printed to standard output, so capturing has to start before both calls
    // and end after them.
    testing::internal::CaptureStdout();
    const QByteArray good = packet(1, true, 10);
    // The bytes are good but the length passed is 5, one less than a packet needs. A time of -1
    // marks that there is no event, and the held keys 0x3 are handed back unchanged.
    const cedrusEvent shortPacket = ExtractKeyPressData(1, good.constData(), 5, 834, 0x3);
    const cedrusEvent foreign = ExtractKeyPressData(1, "e3\x01\x00\x00\x00", 6, 834, 0x3);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shortPacket.time, -1.0);
    EXPECT_EQ(shortPacket.status, 0x3);
    EXPECT_EQ(foreign.time, -1.0);
    EXPECT_NE(printed.find("Received too short (or no) response packet from box!"), std::string::npos);
    EXPECT_NE(printed.find("[Not starting with a k, but with 'e3']"), std::string::npos);
}

TEST(CedrusPackets, EventInfoNamesTheKeyOfTheModel)
{
    LogCapture log;
    const cedrusEvent event = ExtractKeyPressData(1, packet(4, true, 1500).constData(), 6, 530, 0);
    // The model number is needed to log buttonID as a label: on the 530 key 4 is code 3, "Left".
    // Status 8 is the held bit of key 4, and the two times that the decoder does not fill in are
    // logged as -1.
    CedrusResponseBox_EventInfo(event, Dictionary{{"modelNo", 530}});
    EXPECT_EQ(log.lines(), (QStringList{"             raw: 112", "            port: 0", "          action: 1",
                                        "          button: 4", "        buttonID: Left", "         rawtime: 1.500000",
                                        "         tsptime: -1.000000", "    tspfetchtime: -1.000000",
                                        "          status: 8"}));
}

}  // namespace
}  // namespace tp
