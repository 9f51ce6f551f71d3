/*
 * Tests the decoding of EDID blocks, the 128-byte self-descriptions of monitors, into text, a
 * dictionary, a report and a short identity string. A small hand-built block covers describeEDID,
 * and a complete one from the test support is compared with the full expected outputs below. The
 * edge cases alter bytes of that complete block and renew its checksum before parsing. The last
 * tests cover a wrong checksum, which is reported without stopping the decoding, and reading a
 * block from a file.
 */
#include "presentation/display/Edid.h"

#include "model/files/Log.h"
#include "support/presentation/EdidBlocks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tp {
namespace {

// Builds a block with just the header, identity, version, size and one name descriptor. The
// remaining bytes stay 0, including byte 127, for which no checksum is worked out; the description
// has to be produced all the same.
QByteArray sampleBlock()
{
    QByteArray block(128, '\0');
    const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i)
        block[i] = char(header[i]);
    // "DEL": D=4, E=5, L=12 packed in three 5-bit letters.
    const unsigned vendor = (4u << 10) | (5u << 5) | 12u;
    block[8] = char(vendor >> 8);
    block[9] = char(vendor & 0xFF);
    // Product code and serial number are stored low byte first, unlike the maker above, so these
    // two bytes mean 0x1234.
    block[10] = char(0x34);
    block[11] = char(0x12);
    block[12] = char(7);
    block[16] = char(20);
    // The year counts from 1990, so 30 means 2020.
    block[17] = char(30);
    block[18] = char(1);
    block[19] = char(4);
    // Width in centimetres, with the height in the next byte. The text prints them the other way
    // round, as 32 x 52.
    block[21] = char(52);
    block[22] = char(32);
    // Thirteen characters fill the text field: the name, a newline that ends it and a space as
    // padding. The terminating NUL of the literal is not copied.
    const char name[] = "LAB MONITOR\n ";
    // The first descriptor starts at byte 54. Its first two bytes stay 0, which marks it as
    // something other than a timing; the tag 0xFC makes it the monitor name, and the text begins
    // five bytes in.
    block[54 + 3] = char(0xFC);
    for (int i = 0; i < 13; ++i)
        block[54 + 5 + i] = name[i];
    return block;
}

TEST(Edid, DescribesTheBaseBlock)
{
    const QString text = describeEDID(sampleBlock());
    EXPECT_TRUE(text.contains("Manufacturer\t\t'DEL'"));
    EXPECT_TRUE(text.contains("SN\t\t00000007"));
    EXPECT_TRUE(text.contains("Manufacture Date\tWeek 20 / 2020"));
    EXPECT_TRUE(text.contains("EDID version 1 revision 4"));
    EXPECT_TRUE(text.contains("Max Size:\t\t32 x 52 cm"));
    EXPECT_TRUE(text.contains("Display Name\t\t'LAB MONITOR'"));
}

TEST(Edid, RejectsWhatIsNotABlock)
{
    EXPECT_TRUE(describeEDID(QByteArray()).isNull());
    // One byte short of a block. The check below has the right length but a damaged header, so
    // both conditions are covered.
    EXPECT_TRUE(describeEDID(QByteArray(127, '\0')).isNull());
    QByteArray corrupt = sampleBlock();
    corrupt[1] = 0;
    EXPECT_TRUE(describeEDID(corrupt).isNull());
}

// The text expected for the complete block. The frequencies follow from the timing: 148.5 MHz /
// 2200 is 67.5 kHz, and that divided by 1125 lines is 60 Hz.
const char* const kFullText =
    "EDID version 1 revision 4\n"
    "Display Name\t\t'TP Lab 24'\n"
    "Manufacturer\t\t'DEL'\n"
    "Manufacture Date\tWeek 12 / 2011\n"
    "SN\t\t00000000\n"
    "Max Size:\t\t32 x 52 cm\n"
    "Gamma:\t\t2.20\n"
    "Video Signal Interface\t\tDigital\n"
    "Color Bit Depth\t8 Bits per Primary Color\n"
    "Digital Video Interface Standard\tDisplayPort is supported\n"
    "\tSupported Color Encoding Format/s: RGB4:4:4&YCrCb4:4:4\n"
    "\tOther Feature Support Flags:\n"
    "\t\tsRGB Standard is the default color space\n"
    "\t\tPreferred Timing Mode includes the native pixel format and preferred refresh rate of the display device\n"
    "\t\tDisplay is non-continuous frequency (multi-mode)\n"
    "Horizontal Sync:\t\t30-83\n"
    "Vertical Refresh:\t56-76\n"
    "# Max pixel clock (video bandwidth) 170 MHz\n"
    "Power Management:\tActive off: yes\tSuspend: yes\tStandby: yes\n"
    "Mode:\t1920x1080 pixels\n"
    "\tvFreq\t\t60.000 Hz\n"
    "\thFreq\t\t67.500 kHz\n"
    "\tPixel Clock\t\t148.50 MHz\n"
    "\tHTimings\t\t1920 2008 2052 2200\n"
    "\tVTimings\t\t1080 1084 1089 1125\n"
    "\tFlags\t\tNon-interlaced +HSync +VSync\n";

// The report built from the dictionary of the same block. It puts the width first and uses
// millimetres; the diagonal of 52 x 32 cm is about 61.06 cm, which gives 24.0 inches.
const char* const kFullReport =
    "Monitor\n"
    "  Model Name............... TP Lab 24\n"
    "  Manufacturer............. DEL\n"
    "  Serial Number............ 0\n"
    "  Manufacture Date......... 2011, week 12\n"
    "  -------------------------\n"
    "  EDID Revision............ 1.4\n"
    "  Checksum................. Passed\n"
    "  Input Signal Type........ Digital (DisplayPort)\n"
    "  Color Bit Depth.......... 8 Bits per Primary Color\n"
    "  Color Encoding Formats... RGB4:4:4&YCrCb4:4:4\n"
    "  Screen Size.............. 520 x 320 mm (24.0\")\n"
    "  Power Management......... Standby, Suspend, Active Off/Sleep\n"
    "  Extension blocs.......... None\n"
    "  -------------------------\n"
    "\nColor Characteristics\n"
    "  Default Color Space...... sRGB\n"
    "  Display Gamma............ 2.20\n"
    "  Red chromaticity......... Rx 0.640 - Ry 0.330\n"
    "  Green chromaticity....... Gx 0.300 - Gy 0.600\n"
    "  Blue chromaticity........ Bx 0.150 - By 0.060\n"
    "  White point (default).... Wx 0.313 - Wy 0.329\n"
    "\nTiming Characteristics\n"
    "  Horizontal Scan Range.... 30-83 kHz\n"
    "  Vertical Scan Range...... 56-76 Hz\n"
    "  Video Bandwidth.......... 170 MHz\n"
    "  GTF Standard............. Not Supported\n"
    "  Native resolution........ 1920x1080 pixels\n"
    "  Pixel Clock.............. 148.500 MHz\n"
    "  V/H Frequencies.......... 60.0 Hz / 67.500 kHz\n"
    "  Horizontal Timings....... 1920 2008 2052 2200\n"
    "  Vertical Timings......... 1080 1084 1089 1125\n"
    "  Timing Flags............. Non-interlaced +hsync +vsync\n"
    "\nStandard timings supported\n"
    "  640 x 480 @ 60Hz - IBM VGA\n"
    "  800 x 600 @ 60Hz - VESA\n"
    "  1024 x 768 @ 60Hz - VESA\n";

// The dictionary expected for the complete block. Value types matter as well as values: sizes,
// week and year are whole numbers, while frequencies and gamma are floating point. The sync
// polarities are entries of their own here, whereas the text has them on the flags line.
Dictionary expectedDictionary()
{
    // Chromaticity is stored as ten bits, in steps of 1 / 1024. For red x, 655 / 1024 is about
    // 0.6396, which the report rounds to 0.640. The division is done in float so that the
    // comparison can be exact.
    const auto fraction = [](unsigned tenBits) { return float(tenBits) / 1024.0f; };
    return Dictionary{
        {"Checksum", "Passed"},
        {"Version", "1.4"},
        {"Chromaticity", Dictionary{{"Rx", fraction(655)}, {"Ry", fraction(338)}, {"Gx", fraction(307)},
                                    {"Gy", fraction(614)}, {"Bx", fraction(154)}, {"By", fraction(61)},
                                    {"Wx", fraction(320)}, {"Wy", fraction(337)}}},
        {"Display Name", "TP Lab 24"},
        {"Manufacturer", "DEL"},
        {"Week", 12},
        {"Year", 2011},
        {"SN", 0},
        {"Horizontal Size", 52},
        {"Vertical Size", 32},
        {"Gamma", 2.2},
        {"Video Signal Interface",
         Dictionary{{"Mode", "Digital"},
                    {"Color Bit Depth", 8},
                    {"Digital Video Interface Standard", "DisplayPort"},
                    {"Color Encoding Format", "RGB4:4:4&YCrCb4:4:4"},
                    {"sRGB Standard", true},
                    {"Preferred Timing Mode", true},
                    {"Continuous Frequency", false}}},
        {"Monitor Limits", Array{Dictionary{{"Horizontal Sync", "30-83"},
                                            {"Vertical Refresh", "56-76"},
                                            {"# Max pixel clock (video bandwidth in MHz)", 170}}}},
        {"Power Management", Dictionary{{"Active Off", true}, {"Suspend", true}, {"Standby", true}}},
        {"Timing Description", Array{Dictionary{{"Video Mode", "1920x1080 pixels"},
                                                {"vFreq (Hz)", 60.0},
                                                {"hFreq (kHz)", 67.5},
                                                {"Pixel Clock (MHz)", 148.5},
                                                {"HTimings", "1920 2008 2052 2200"},
                                                {"VTimings", "1080 1084 1089 1125"},
                                                {"Flags", "Non-interlaced"},
                                                {"HSync", "+"},
                                                {"VSync", "+"}}}},
        {"Standard timings supported",
         Array{"640 x 480 @ 60Hz - IBM VGA", "800 x 600 @ 60Hz - VESA", "1024 x 768 @ 60Hz - VESA"}},
        {"Extension Block Count", 0},
    };
}

TEST(Edid, OneFullBlockGivesItsTextDictionaryReportAndIdentity)
{
    const std::vector<std::uint8_t> block = test::edidBlock();
    LogCapture log;
    QString text;
    // A result of 0 means that the checksum was right; the text is filled in either way.
    EXPECT_EQ(parse_edid(block.data(), text), 0);
    EXPECT_EQ(text, QString::fromUtf8(kFullText)) << qPrintable(text);
    EXPECT_TRUE(log.contains("ParseEDID 1.4.1: EDID checksum passed."));

    const Dictionary info = parse_edid_dict(block.data());
    EXPECT_EQ(info, expectedDictionary()) << qPrintable(describe(info));
    // The report takes the dictionary and not the block, so this also shows that the dictionary
    // carries everything the report prints.
    EXPECT_EQ(showEDIDInformation(info), QString::fromUtf8(kFullReport)) << qPrintable(showEDIDInformation(info));

    QString identity;
    EXPECT_EQ(parse_edid_displayname(block.data(), identity), 0);
    // Name, maker, serial number as eight hexadecimal digits, then week and year.
    EXPECT_EQ(identity, QStringLiteral("TP Lab 24 DEL SN:00000000 12/2011"));
    // The byte-array functions must agree with the pointer ones on the same block.
    EXPECT_EQ(describeEDID(test::edidBytes(block)), QString::fromUtf8(kFullText));
    EXPECT_EQ(identityOfEDID(test::edidBytes(block)), identity);
}

// One field of the block changed, and what the readings then hold.
TEST(Edid, EdgeCasesOfTheBlock)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(std::vector<std::uint8_t>&);
        const char* textHas;      // in the text description
        const char* identity;     // the whole identity string, or null to skip
        const char* dictKey;      // a key the dictionary holds ("-key": lacks) under a timing or limits entry
    };
    // Some bytes worked out: 0x4C2D splits into 19, 1 and 13, the letters S, A and M. The name
    // descriptor starts at 90 and its text at 95, so byte 96 is the second letter and a NUL at 99
    // leaves four characters. A clock of 0x1E00 is 7680 steps of 10 kHz, or 76.80 MHz, and must
    // still count as a timing although its first byte is 0. Clearing bytes 56 to 71 keeps the
    // clock but makes the totals 0, where the frequencies must come out as 0.
    const Case cases[] = {
        {"maker bytes 0x4C 0x2D", [](std::vector<std::uint8_t>& b) { b[8] = 0x4C; b[9] = 0x2D; },
         "Manufacturer\t\t'SAM'", "TP Lab 24 SAM SN:00000000 12/2011", nullptr},
        {"a name of 13 characters without newline",
         [](std::vector<std::uint8_t>& b) { std::memcpy(b.data() + 95, "ABCDEFGHIJKLM", 13); },
         "Display Name\t\t'ABCDEFGHIJKLM'", "ABCDEFGHIJKLM DEL SN:00000000 12/2011", nullptr},
        {"a name with an unprintable byte, ended by NUL",
         [](std::vector<std::uint8_t>& b) { b[96] = 0x07; b[99] = 0x00; },
         "Display Name\t\t'T? L'", "T? L DEL SN:00000000 12/2011", nullptr},
        {"no monitor name", [](std::vector<std::uint8_t>& b) { std::memset(b.data() + 90, 0, 18); },
         "Display Name\t\t'DEL:3412'", "DEL:3412 DEL SN:00000000 12/2011", nullptr},
        {"a serial number", [](std::vector<std::uint8_t>& b) { b[12] = 0x78; b[13] = 0x56; b[14] = 0x34; b[15] = 0x12; },
         "SN\t\t12345678", "TP Lab 24 DEL SN:12345678 12/2011", nullptr},
        {"a pixel clock whose low byte is 0", [](std::vector<std::uint8_t>& b) { b[54] = 0x00; b[55] = 0x1E; },
         "\tPixel Clock\t\t76.80 MHz\n", nullptr, "Video Mode"},
        {"a timing with zero totals",
         [](std::vector<std::uint8_t>& b) { std::memset(b.data() + 56, 0, 16); },
         "\tvFreq\t\t0.000 Hz\n\thFreq\t\t 0.000 kHz\n", nullptr, "Video Mode"},
        {"a pixel-clock limit of 255", [](std::vector<std::uint8_t>& b) { b[81] = 255; },
         "# Max pixel clock not provided\n", nullptr, "-# Max pixel clock (video bandwidth in MHz)"},
        {"an interlaced analog timing", [](std::vector<std::uint8_t>& b) { b[71] = 0x80; },
         "\tFlags\t\tInterlaced -HSync -VSync\n", nullptr, "Flags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> block = test::edidBlock();
        c.change(block);
        // Has to follow the change; with the old checksum parse_edid would answer 1 instead of 0.
        test::setChecksum(block);
        QString text;
        EXPECT_EQ(parse_edid(block.data(), text), 0);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.textHas))) << qPrintable(text);
        if (c.identity) {
            EXPECT_EQ(identityOfEDID(test::edidBytes(block)), QString::fromUtf8(c.identity));
        }
        if (c.dictKey) {
            const Dictionary info = parse_edid_dict(block.data());
            // A leading dash means that the key must be absent, and it also selects the list to
            // search: limits for absent keys, timings for present ones. The dash is skipped when
            // the key is built.
            const bool lacks = c.dictKey[0] == '-';
            const QString key = QString::fromUtf8(c.dictKey + (lacks ? 1 : 0));
            const Array entries = info.arrayValue(lacks ? "Monitor Limits" : "Timing Description");
            // Stops the test here if the list is empty, because first() is used on the next line.
            ASSERT_EQ(entries.count(), 1);
            EXPECT_EQ(entries.first().toDictionary().contains(key), !lacks);
        }
    }
}

TEST(Edid, ABadChecksumStillDecodesAndSaysSo)
{
    // The contents are those of the complete block, so the text and identity must match the good
    // case; the difference shows in the result 1, the log and the dictionary's Checksum entry.
    const std::vector<std::uint8_t> block = test::edidBlock({.goodChecksum = false});
    LogCapture log;
    QString text;
    EXPECT_EQ(parse_edid(block.data(), text), 1);
    EXPECT_EQ(text, QString::fromUtf8(kFullText));
    EXPECT_TRUE(log.contains(
        "ParseEDID 1.4.1: parse_edid: EDID checksum failed - data is corrupt. Continuing anyway."));
    QString identity;
    EXPECT_EQ(parse_edid_displayname(block.data(), identity), 1);
    EXPECT_EQ(identity, QStringLiteral("TP Lab 24 DEL SN:00000000 12/2011"));
    EXPECT_TRUE(log.contains("ParseEDID 1.4.1: parse_edid_displayname: EDID checksum failed"));
    EXPECT_EQ(parse_edid_dict(block.data()).stringValue("Checksum"), QStringLiteral("Failed"));
}

TEST(Edid, AFileGivesTheReportOfItsFirstBlock)
{
    QTemporaryDir folder;
    const QString whole = folder.filePath("monitor.edid");
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A second block of zeros follows the real one. It has no valid header, so the report can only
    // come from the first 128 bytes.
    file.write(test::edidBytes(test::edidBlock()) + QByteArray(128, '\0'));
    // Closing writes out what is still buffered, which must happen before the file is read back by
    // its path.
    file.close();
    EXPECT_EQ(readEDIDFile(whole), QString::fromUtf8(kFullReport));

    const QString shortFile = folder.filePath("short.edid");
    QFile cut(shortFile);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Too short for one block. The answer is a null string, and the log tells how many bytes were
    // found.
    cut.write(QByteArray(100, '\0'));
    cut.close();
    LogCapture log;
    EXPECT_TRUE(readEDIDFile(shortFile).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("Error while reading EDID file '%1' (100 bytes instead of 128)").arg(shortFile)));
    // A file that does not exist gives null as well, but with a message of its own, so the log
    // separates the two failures.
    EXPECT_TRUE(readEDIDFile(folder.filePath("none.edid")).isNull());
    EXPECT_TRUE(log.contains("Error in opening EDID file"));
}

}  // namespace
}  // namespace tp
