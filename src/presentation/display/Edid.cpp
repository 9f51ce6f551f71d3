/*
 * Decodes the 128-byte EDID base block of a monitor into three forms: a text description, a
 * one-line identity and a dictionary that a longer report is printed from. Small readers each take
 * one field from the raw bytes, and the parsers combine them, so the text and the dictionary rest
 * on the same decoding. The parsers do not check the length, so the caller must supply a whole
 * block. A bad checksum or header is logged but does not stop them. Blocks come from the display
 * backend or from a file, and the two routes differ in what they reject.
 */
#include "presentation/display/Edid.h"

#include "model/files/Log.h"
#include "presentation/display/DirectDisplay.h"

#include <QFile>

#include <array>
#include <cmath>
#include <cstdio>

namespace tp {

namespace {

constexpr unsigned char kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// The four descriptors are 18 bytes apart; the last one ends at byte 125, just before the
// extension count in byte 126.
constexpr int kDescriptorOffsets[4] = {54, 72, 90, 108};
constexpr int kDescriptorTextLength = 13;

// Tags are compared with the result of block_type, whose negative results can never equal an
// unsigned char, so a detailed timing is never taken for a tagged descriptor.
constexpr unsigned char kTagSerial = 0xFF;
constexpr unsigned char kTagAlphanumeric = 0xFE;
constexpr unsigned char kTagRangeLimits = 0xFD;
constexpr unsigned char kTagMonitorName = 0xFC;

// ---- The fixed texts, by code ----
constexpr const char* kColorBitDepths[8] = {
    "Undefined",                 "6 Bits per Primary Color",  "8 Bits per Primary Color",
    "10 Bits per Primary Color", "12 Bits per Primary Color", "14 Bits per Primary Color",
    "16 Bits per Primary Color", "Reserved"};

// The text goes into the description and the shorter key into the dictionary, from where the
// report prints it.
struct InterfaceName {
    const char* text;
    const char* key;
};
constexpr InterfaceName kInterfaces[6] = {
    {"Digital Interface is not defined", "Undefined"},
    {"DVI is supported", "DVI"},
    {"HDMI-a is supported ", "HDMI-a"},
    {"HDMI-b is supported", "HDMI-b"},
    {"MDDI is supported", "MDDI"},
    {"DisplayPort is supported", "DisplayPort"},
};
constexpr InterfaceName kReservedInterface = {"Reserved", "Reserved"};

// Indexed by featureCode, the same two bits that pick a kColorTypes entry for an analog display.
// Which table applies depends on isDigital.
constexpr const char* kColorEncodings[4] = {"RGB4:4:4", "RGB4:4:4&YCrCb4:4:4",
                                            "RGB4:4:4&YCrCb4:2:2",
                                            "RGB4:4:4&YCrCb4:4:4&YCrCb4:2:2"};

// A feature flag of byte 24 with its two texts.
struct FeatureFlag {
    unsigned char bit;
    const char* key;
    const char* whenSet;
    const char* whenClear;
};
// The order of the entries is the order of the printed lines. The keys are also looked up by the
// report, so a changed key must be changed there too.
constexpr FeatureFlag kDigitalFeatures[3] = {
    {2, "sRGB Standard", "sRGB Standard is the default color space",
     "sRGB Standard is not the default color space"},
    {1, "Preferred Timing Mode",
     "Preferred Timing Mode includes the native pixel format and preferred refresh rate of the "
     "display device",
     "Preferred Timing Mode does not include the native pixel format and preferred refresh rate of "
     "the display device"},
    {0, "Continuous Frequency", "Display is continuous frequency",
     "Display is non-continuous frequency (multi-mode)"},
};

constexpr const char* kSignalLevels[4] = {"0.700:0.300:1.000Vp-p", "0.714:0.286:1.000Vp-p",
                                          "1.000:0.400:1.400Vp-p", "0.700:0.000:0.700Vp-p"};
// Indexed by a single bit: entry 0 is for a clear bit, entry 1 for a set one.
constexpr const char* kVideoSetup[2] = {"BlankLevel=BlackLevel", "Blank-to-Black setup or pedestal"};

// The synchronisation types of byte 20 (analog), bits 3 to 0.
constexpr FeatureFlag kSyncTypes[4] = {
    {3, "Separate Sync H & V Signals", "Separate Sync H & V Signals are supported",
     "Separate Sync H & V Signals are not supported"},
    {2, "Composite Sync Signal on Horizontal", "Composite Sync Signal on Horizontal is supported",
     "Composite Sync Signal on Horizontal is not supported"},
    {1, "Composite Sync Signal on Green Video", "Composite Sync Signal on Green Video is supported",
     "Composite Sync Signal on Green Video is not supported"},
    {0, "Serration on the Vertical Sync", "Serration on the Vertical Sync is supported",
     "Serration on the Vertical Sync is not supported"},
};

struct ColorType {
    const char* text;
    const char* key;
};
constexpr ColorType kColorTypes[4] = {
    {"Monochrome or Grayscale display", "Monochrome/Grayscale"},
    {"RGB color display", "RGB"},
    {"Non-RGB color display", "Non-RGB"},
    {"Display Color Type is Undefined", "Undefined"},
};

// The established timings of bytes 35, 36 and 37, bit 7 of byte 35 first.
constexpr const char* kEstablishedTimings[24] = {
    "720 x 400 @ 70Hz - IBM VGA",
    "720 x 400 @ 88Hz - IBM XGA2",
    "640 x 480 @ 60Hz - IBM VGA",
    "640 x 480 @ 67Hz - Apple Mac II",
    "640 x 480 @ 72Hz - VESA",
    "640 x 480 @ 75Hz - VESA",
    "800 x 600 @ 56Hz - VESA",
    "800 x 600 @ 60Hz - VESA",
    "800 x 600 @ 72Hz - VESA",
    "800 x 600 @ 75Hz - VESA",
    "832 x 624 @ 75Hz - Apple Mac II",
    "1024 x 768 @ 87Hz(I) - IBM Interlaced",
    "1024 x 768 @ 60Hz - VESA",
    "1024 x 768 @ 70Hz - VESA",
    "1024 x 768 @ 75Hz - VESA",
    "1280 x 1024 @ 75Hz - VESA",
    "1152 x 870 @ 75Hz - Apple Mac II",
    "Reserved for Manufacturer Specified Timings 1",
    "Reserved for Manufacturer Specified Timings 2",
    "Reserved for Manufacturer Specified Timings 3",
    "Reserved for Manufacturer Specified Timings 4",
    "Reserved for Manufacturer Specified Timings 5",
    "Reserved for Manufacturer Specified Timings 6",
    "Reserved for Manufacturer Specified Timings 7",
};

// Makers whose three letters the report spells out.
struct MakerName {
    const char* code;
    const char* shown;
};
// Codes missing from this table are printed as their three letters alone.
constexpr MakerName kMakerNames[] = {{"VSC", "VSC (ViewSonic)"}};

// The chromaticity keys with the bytes of their high bits, and the byte and shift of their low
// bits.
struct ChromaticityField {
    const char* key;
    int highByte;
    int lowByte;
    int lowShift;
};
// Each value has ten bits: eight from its own byte and two from a byte shared by four values. The
// shift brings those two bits down to positions 1 and 0.
constexpr ChromaticityField kChromaticity[8] = {
    {"Rx", 27, 25, 6}, {"Ry", 28, 25, 4}, {"Gx", 29, 25, 2}, {"Gy", 30, 25, 0},
    {"Bx", 31, 26, 6}, {"By", 32, 26, 4}, {"Wx", 33, 26, 2}, {"Wy", 34, 26, 0},
};

// ---- Fields of the base block ----
bool isSet(unsigned char byte, int bit)
{
    return (byte >> bit) & 1;
}

bool headerMatches(const unsigned char* edid)
{
    for (int i = 0; i < 8; ++i)
        if (edid[i] != kHeader[i])
            return false;
    return true;
}

bool checksumPasses(const unsigned char* edid)
{
    // The last byte is chosen by the maker so that the whole block adds up to a multiple of 256.
    // If the other bytes add up to 0x1234, it must be 0xCC, since 0x34 + 0xCC = 0x100.
    unsigned sum = 0;
    for (int i = 0; i < kEDIDBlockSize; ++i)
        sum += edid[i];
    return (sum & 0xFF) == 0;
}

// The checks common to the parsers, logged under the parser's name; true when both pass.
bool checkBlock(const unsigned char* edid, const char* parser, bool logPassed)
{
    // Both checks run whatever the first one finds, so the log shows each failure. The result only
    // informs the caller; decoding goes on either way.
    const bool checksum = checksumPasses(edid);
    if (!checksum)
        MSG(QStringLiteral("%1: EDID checksum failed - data is corrupt. Continuing anyway.")
                .arg(QLatin1String(parser)));
    else if (logPassed)
        MSG(QStringLiteral("EDID checksum passed."));
    const bool header = headerMatches(edid);
    if (!header) {
        MSG(QStringLiteral("first bytes don't match EDID version 1 header"));
        MSG(QStringLiteral("do not trust output (if any)."));
    }
    return checksum && header;
}

unsigned serialNumber(const unsigned char* edid)
{
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678. Each byte is made unsigned
    // before the shift, because shifting a large byte by 24 would overflow a signed int.
    const unsigned serial = unsigned(edid[12]) | (unsigned(edid[13]) << 8)
                            | (unsigned(edid[14]) << 16) | (unsigned(edid[15]) << 24);
    // Four bytes of 01 are treated as no serial number and give 0, the same as a block that stores
    // zero.
    return serial == 0x01010101u ? 0u : serial;
}

int week(const unsigned char* edid)
{
    // The byte is passed on as it is, with no check that it is a real week number.
    return edid[16];
}

int year(const unsigned char* edid)
{
    // The byte counts years from 1990, so 30 gives 2020 and the largest result is 2245.
    return edid[17] + 1990;
}

double gamma(const unsigned char* edid)
{
    // Stored as hundredths above 1.0: 120 gives 2.20, and the range is 1.00 to 3.55.
    return edid[23] / 100.0 + 1.0;
}

bool isDigital(const unsigned char* edid)
{
    return isSet(edid[20], 7);
}

int colorBitDepthCode(const unsigned char* edid)
{
    // Byte 20 packs three fields of a digital input. 0xA5 has bit 7 set for digital, depth code 2
    // for 8 bits per colour, and interface code 5 for DisplayPort.
    return (edid[20] >> 4) & 7;
}

const InterfaceName& interfaceOf(const unsigned char* edid)
{
    const int code = edid[20] & 0x0F;
    // Codes 6 to 15 are valid bit patterns with no table entry; without this test they would read
    // past the table.
    return code < 6 ? kInterfaces[code] : kReservedInterface;
}

int featureCode(const unsigned char* edid)
{
    // Bits 4 and 3 of byte 24 give 0 to 3, so each table indexed with this has four entries.
    return (edid[24] >> 3) & 3;
}

const unsigned char* descriptorBlock(const unsigned char* edid, int index)
{
    return edid + kDescriptorOffsets[index];
}

// The text of the first descriptor with this tag; null when there is none.
QString firstDescriptorText(const unsigned char* edid, unsigned char tag)
{
    for (int i = 0; i < 4; ++i) {
        const unsigned char* block = descriptorBlock(edid, i);
        // The first match wins and later descriptors with the same tag are ignored. A descriptor
        // with blank text still counts as found, because its text is empty but not null.
        if (block_type(block) == tag)
            return get_monitor_name(block);
    }
    return {};
}

// The name of the display: its monitor-name descriptor, else the maker and the product code.
QString displayName(const unsigned char* edid)
{
    const QString name = firstDescriptorText(edid, kTagMonitorName);
    if (!name.isNull())
        return name;
    // The two product bytes are printed in stored order, so bytes 2B 1A after the maker letters
    // ABC give "ABC:2b1a".
    return QString::asprintf("%s:%02x%02x", get_vendor_sign(edid).toLatin1().constData(), edid[10],
                             edid[11]);
}

// ---- A detailed timing ----
struct Timing {
    // Horizontal values are in pixels and vertical ones in lines. The sync offsets count from the
    // end of the active part, not from the start of the line or frame.
    unsigned hActive, hBlank, vActive, vBlank;
    unsigned hSyncOffset, hSyncWidth, vSyncOffset, vSyncWidth;
    double clockHz;
    bool interlaced;
    bool digitalSeparate;
    bool vPositive, hPositive;

    unsigned hTotal() const { return hActive + hBlank; }
    unsigned vTotal() const { return vActive + vBlank; }
    // A timing whose totals are zero has no rate: 0, not a division by zero.
    double vFrequency() const
    {
        // The totals include blanking: 148.5 MHz over 2200 x 1125 gives 60 Hz. The product is made
        // in double, so it cannot wrap.
        const double pixels = double(hTotal()) * double(vTotal());
        return pixels > 0.0 ? clockHz / pixels : 0.0;
    }
    double hFrequencyKHz() const { return hTotal() > 0 ? clockHz / (hTotal() * 1000.0) : 0.0; }
    bool hasFlags() const { return interlaced || digitalSeparate; }
    QString hTimings() const
    {
        // Prints four running positions: end of the active part, sync start, sync end and total.
        // Active 1920, offset 88, width 44 and blank 280 give "1920 2008 2052 2200".
        const unsigned start = hActive + hSyncOffset;
        return QString::asprintf("%u %u %u %u", hActive, start, start + hSyncWidth, hTotal());
    }
    QString vTimings() const
    {
        const unsigned start = vActive + vSyncOffset;
        return QString::asprintf("%u %u %u %u", vActive, start, start + vSyncWidth, vTotal());
    }
};

// Reads an 18-byte descriptor already known to be a timing; on a tagged descriptor the result
// would be meaningless, so callers test block_type for -2 first.
Timing decodeTiming(const unsigned char* b)
{
    Timing t{};
    // The clock is stored low byte first in steps of 10 kHz: bytes 02 3A make 14850, which is
    // 148.5 MHz.
    t.clockHz = double(unsigned(b[0]) | (unsigned(b[1]) << 8)) * 10000.0;
    // Active and blank sizes have 12 bits, and one shared byte holds the top four of each. With
    // b[2] = 0x80, b[3] = 0x18 and b[4] = 0x71, the active width is 0x780 = 1920 and the blank is
    // 0x118 = 280.
    t.hActive = ((b[4] >> 4) << 8) | b[2];
    t.hBlank = ((b[4] & 0x0F) << 8) | b[3];
    t.vActive = ((b[7] >> 4) << 8) | b[5];
    t.vBlank = ((b[7] & 0x0F) << 8) | b[6];
    // Byte 11 holds the top two bits of all four sync fields. The horizontal fields have ten bits
    // and the vertical ones six, whose low halves share byte 10: 0x45 there, with byte 11 zero,
    // gives offset 4 and width 5.
    t.hSyncOffset = (((b[11] >> 6) & 3) << 8) | b[8];
    t.hSyncWidth = (((b[11] >> 4) & 3) << 8) | b[9];
    t.vSyncOffset = (((b[11] >> 2) & 3) << 4) | (b[10] >> 4);
    t.vSyncWidth = ((b[11] & 3) << 4) | (b[10] & 0x0F);
    t.interlaced = isSet(b[17], 7);
    // Both bits must be set; any other combination is a different kind of sync and leaves this
    // false.
    t.digitalSeparate = ((b[17] >> 3) & 3) == 3;
    t.vPositive = isSet(b[17], 2);
    t.hPositive = isSet(b[17], 1);
    return t;
}

const char* polarity(bool positive)
{
    return positive ? "+" : "-";
}

// ---- The parts of the text description ----
void appendDigitalInput(const unsigned char* edid, QString& text)
{
    text += QStringLiteral("Video Signal Interface\t\tDigital\n");
    text += QStringLiteral("Color Bit Depth\t%1\n").arg(QLatin1String(kColorBitDepths[colorBitDepthCode(edid)]));
    text += QStringLiteral("Digital Video Interface Standard\t%1\n").arg(QLatin1String(interfaceOf(edid).text));
    // Bits 4 and 3 of byte 24 are read as colour encodings only from revision 4 on, so the line is
    // left out for earlier blocks.
    if (edid[19] >= 4)
        text += QStringLiteral("\tSupported Color Encoding Format/s: %1\n")
                    .arg(QLatin1String(kColorEncodings[featureCode(edid)]));
    text += QStringLiteral("\tOther Feature Support Flags:\n");
    for (const FeatureFlag& flag : kDigitalFeatures)
        text += QStringLiteral("\t\t%1\n")
                    .arg(QLatin1String(isSet(edid[24], flag.bit) ? flag.whenSet : flag.whenClear));
}

void appendAnalogInput(const unsigned char* edid, QString& text)
{
    // Byte 20 supplies all but the colour type. 0x6F, for example, selects level 3 with bits 6 and
    // 5, has the setup bit clear, and supports all four sync types.
    text += QStringLiteral("Video Signal Interface\tAnalog\n");
    text += QStringLiteral("\tSignal Level Standard: %1\n").arg(QLatin1String(kSignalLevels[(edid[20] >> 5) & 3]));
    text += QStringLiteral("\tVideo Setup: %1\n").arg(QLatin1String(kVideoSetup[isSet(edid[20], 4)]));
    text += QStringLiteral("\tSynchronization Types:\n");
    for (const FeatureFlag& flag : kSyncTypes)
        text += QStringLiteral("\t\t%1\n")
                    .arg(QLatin1String(isSet(edid[20], flag.bit) ? flag.whenSet : flag.whenClear));
    text += QStringLiteral("\tDisplay Color Type: %1\n").arg(QLatin1String(kColorTypes[featureCode(edid)].text));
}

// ---- The parts of the dictionary ----
Dictionary videoInputDictionary(const unsigned char* edid)
{
    Dictionary input;
    if (isDigital(edid)) {
        // Codes 1 to 6 become real bit counts, so 2 gives 8 and 6 gives 16. The value 0 stands for
        // undefined, and the report prints it that way.
        const int depth = colorBitDepthCode(edid);
        input.setValue("Mode", "Digital");
        // The reserved code 7 has no depth: it reads as undefined.
        input.setValue("Color Bit Depth", depth == 0 || depth == 7 ? 0 : depth * 2 + 4);
        input.setValue("Digital Video Interface Standard", interfaceOf(edid).key);
        // Below revision 4 the key is left out, and the report tests for it before printing the
        // line.
        if (edid[19] >= 4)
            input.setValue("Color Encoding Format", kColorEncodings[featureCode(edid)]);
        for (const FeatureFlag& flag : kDigitalFeatures)
            input.setValue(QLatin1String(flag.key), isSet(edid[24], flag.bit));
    } else {
        input.setValue("Mode", "Analog");
        input.setValue("Signal Level Standard", kSignalLevels[(edid[20] >> 5) & 3]);
        input.setValue("Video Setup", kVideoSetup[isSet(edid[20], 4)]);
        for (const FeatureFlag& flag : kSyncTypes)
            input.setValue(QLatin1String(flag.key), isSet(edid[20], flag.bit));
        input.setValue("Display Color Type", kColorTypes[featureCode(edid)].key);
    }
    return input;
}

Dictionary limitsDictionary(const unsigned char* b)
{
    Dictionary limits;
    // The ranges are kept as ready text such as "30-83", so code that needs the numbers has to
    // split them again.
    limits.setValue("Horizontal Sync", QString::asprintf("%u-%u", unsigned(b[7]), unsigned(b[8])));
    limits.setValue("Vertical Refresh", QString::asprintf("%u-%u", unsigned(b[5]), unsigned(b[6])));
    // A byte of 255 means no clock was given, so the key is left out. Other values are in steps of
    // 10 MHz: 17 gives 170.
    if (b[9] != 255)
        limits.setValue("# Max pixel clock (video bandwidth in MHz)", int(b[9]) * 10);
    if (b[10] != 0)
        limits.setValue("GFT Support", int(b[10]));
    return limits;
}

// Dictionary twin of parse_timing_description. The rates are stored as numbers and rounded only
// when the report prints them, while the mode and the timings are stored as text.
Dictionary timingDictionary(const unsigned char* b)
{
    const Timing t = decodeTiming(b);
    Dictionary timing;
    timing.setValue("Video Mode", QString::asprintf("%ux%u pixels", t.hActive, t.vActive));
    timing.setValue("vFreq (Hz)", t.vFrequency());
    timing.setValue("hFreq (kHz)", t.hFrequencyKHz());
    timing.setValue("Pixel Clock (MHz)", t.clockHz / 1e6);
    timing.setValue("HTimings", t.hTimings());
    timing.setValue("VTimings", t.vTimings());
    // The three keys are stored together or not at all, so the report tests only "Flags".
    if (t.hasFlags()) {
        timing.setValue("Flags", t.interlaced ? "Interlaced" : "Non-interlaced");
        timing.setValue("HSync", polarity(t.hPositive));
        timing.setValue("VSync", polarity(t.vPositive));
    }
    return timing;
}

Array establishedTimings(const unsigned char* edid)
{
    Array timings;
    // Walks 24 bits, highest bit of each byte first, to match the order of the names. Entry 10 is
    // byte 36, bit 5: 832 x 624 at 75 Hz.
    for (int i = 0; i < 24; ++i)
        if (isSet(edid[35 + i / 8], 7 - i % 8))
            timings.append(kEstablishedTimings[i]);
    return timings;
}

// ---- The parts of the report ----
QString valueText(const Dictionary& info, const char* key)
{
    // Goes through the general value because some entries change type: the serial number is text
    // when a descriptor supplies it and a number otherwise.
    return info.value(QLatin1String(key)).toString();
}

void appendMonitorSection(const Dictionary& info, QString& report)
{
    report += QStringLiteral("Monitor\n");
    if (info.contains("Display Name"))
        report += QStringLiteral("  Model Name............... %1\n").arg(valueText(info, "Display Name"));
    if (info.contains("Manufacturer")) {
        // Works on a copy, so the dictionary keeps the bare three-letter code.
        QString maker = valueText(info, "Manufacturer");
        for (const MakerName& known : kMakerNames)
            if (maker == QLatin1String(known.code))
                maker = QLatin1String(known.shown);
        report += QStringLiteral("  Manufacturer............. %1\n").arg(maker);
    }
    if (info.contains("SN"))
        report += QStringLiteral("  Serial Number............ %1\n").arg(valueText(info, "SN"));
    if (info.contains("Year"))
        report += QStringLiteral("  Manufacture Date......... %1, week %2\n")
                      .arg(valueText(info, "Year"), valueText(info, "Week"));
    report += QStringLiteral("  -------------------------\n");
    report += QStringLiteral("  EDID Revision............ %1\n").arg(valueText(info, "Version"));
    report += QStringLiteral("  Checksum................. %1\n").arg(valueText(info, "Checksum"));

    const Dictionary input = info.dictionaryValue("Video Signal Interface");
    // Anything but "Digital" takes the analog branch, including a dictionary with no video input
    // entry.
    if (input.stringValue("Mode") == QLatin1String("Digital")) {
        report += QStringLiteral("  Input Signal Type........ Digital (%1)\n")
                      .arg(input.stringValue("Digital Video Interface Standard"));
        const int depth = input.intValue("Color Bit Depth");
        report += QStringLiteral("  Color Bit Depth.......... %1\n")
                      .arg(depth == 0 ? QStringLiteral("Undefined")
                                      : QStringLiteral("%1 Bits per Primary Color").arg(depth));
        if (input.contains("Color Encoding Format"))
            report += QStringLiteral("  Color Encoding Formats... %1\n").arg(input.stringValue("Color Encoding Format"));
    } else {
        report += QStringLiteral("  Input Signal Type........ Analog %1\n").arg(input.stringValue("Signal Level Standard"));
        report += QStringLiteral("  Sync Input Support....... %1%2%3\n")
                      .arg(input.boolValue("Separate Sync H & V Signals") ? "Separate" : "",
                           input.boolValue("Composite Sync Signal on Horizontal") ? ", Composite" : "",
                           input.boolValue("Composite Sync Signal on Green Video") ? ", Sync-on-green" : "");
        report += QStringLiteral("  Display Type............. %1\n").arg(input.stringValue("Display Color Type"));
    }
    // The dictionary holds centimetres; the report prints millimetres and the diagonal in inches.
    // 52 x 29 cm becomes 520 x 290 mm, a diagonal of about 595 mm or 23.4 inches.
    const int h = info.intValue("Horizontal Size") * 10;
    const int v = info.intValue("Vertical Size") * 10;
    report += QString::asprintf("  Screen Size.............. %d x %d mm (%.1f\")\n", h, v,
                                std::sqrt(double(h) * h + double(v) * v) / 25.4);

    const Dictionary power = info.dictionaryValue("Power Management");
    // A comma is added only when an earlier state was printed, so Suspend and Active Off without
    // Standby read "Suspend, Active Off/Sleep".
    const bool standby = power.boolValue("Standby");
    const bool suspend = power.boolValue("Suspend");
    const bool activeOff = power.boolValue("Active Off");
    report += QStringLiteral("  Power Management......... %1%2%3\n")
                  .arg(standby ? "Standby" : "",
                       suspend ? (standby ? ", Suspend" : "Suspend") : "",
                       activeOff ? (standby || suspend ? ", Active Off/Sleep" : "Active Off/Sleep") : "");
    const int extensions = info.intValue("Extension Block Count");
    report += extensions ? QStringLiteral("  Extension blocs.......... %1\n").arg(extensions)
                         : QStringLiteral("  Extension blocs.......... None\n");
    report += QStringLiteral("  -------------------------\n");
}

void appendColorSection(const Dictionary& info, QString& report)
{
    report += QStringLiteral("\nColor Characteristics\n");
    const Dictionary input = info.dictionaryValue("Video Signal Interface");
    // Only a digital input stores the sRGB flag, so an analog display gets no colour space line.
    if (input.stringValue("Mode") == QLatin1String("Digital"))
        report += QStringLiteral("  Default Color Space...... %1\n")
                      .arg(input.boolValue("sRGB Standard") ? "sRGB" : "Non-sRGB");
    report += QString::asprintf("  Display Gamma............ %.2f\n", info.doubleValue("Gamma"));
    const Dictionary c = info.dictionaryValue("Chromaticity");
    report += QString::asprintf("  Red chromaticity......... Rx %.3f - Ry %.3f\n", c.doubleValue("Rx"), c.doubleValue("Ry"));
    report += QString::asprintf("  Green chromaticity....... Gx %.3f - Gy %.3f\n", c.doubleValue("Gx"), c.doubleValue("Gy"));
    report += QString::asprintf("  Blue chromaticity........ Bx %.3f - By %.3f\n", c.doubleValue("Bx"), c.doubleValue("By"));
    report += QString::asprintf("  White point (default).... Wx %.3f - Wy %.3f\n", c.doubleValue("Wx"), c.doubleValue("Wy"));
}

void appendTimingSection(const Dictionary& info, QString& report)
{
    report += QStringLiteral("\nTiming Characteristics\n");
    // Prints one group of lines for each range-limits descriptor, so a block with none leaves the
    // group out and a block with two repeats it.
    for (const Value& entry : info.arrayValue("Monitor Limits")) {
        const Dictionary limits = entry.toDictionary();
        report += QStringLiteral("  Horizontal Scan Range.... %1 kHz\n").arg(limits.stringValue("Horizontal Sync"));
        report += QStringLiteral("  Vertical Scan Range...... %1 Hz\n").arg(limits.stringValue("Vertical Refresh"));
        if (limits.contains("# Max pixel clock (video bandwidth in MHz)"))
            report += QStringLiteral("  Video Bandwidth.......... %1 MHz\n")
                          .arg(limits.stringValue("# Max pixel clock (video bandwidth in MHz)"));
        // limitsDictionary leaves this key out when the byte is zero, and 0 is printed here as not
        // supported.
        const int gtf = limits.intValue("GFT Support");
        report += QStringLiteral("  GTF Standard............. %1\n")
                      .arg(gtf == 0 ? QStringLiteral("Not Supported") : QString::number(gtf));
    }
    // Each detailed timing in the block gets its own group under the same label, in descriptor
    // order.
    for (const Value& entry : info.arrayValue("Timing Description")) {
        const Dictionary timing = entry.toDictionary();
        report += QStringLiteral("  Native resolution........ %1\n").arg(timing.stringValue("Video Mode"));
        report += QString::asprintf("  Pixel Clock.............. %.3f MHz\n", timing.doubleValue("Pixel Clock (MHz)"));
        report += QString::asprintf("  V/H Frequencies.......... %.1f Hz / %.3f kHz\n",
                                    timing.doubleValue("vFreq (Hz)"), timing.doubleValue("hFreq (kHz)"));
        report += QStringLiteral("  Horizontal Timings....... %1\n").arg(timing.stringValue("HTimings"));
        report += QStringLiteral("  Vertical Timings......... %1\n").arg(timing.stringValue("VTimings"));
        if (timing.contains("Flags"))
            report += QStringLiteral("  Timing Flags............. %1 %2hsync %3vsync\n")
                          .arg(timing.stringValue("Flags"), timing.stringValue("HSync"),
                               timing.stringValue("VSync"));
    }
    // The heading is printed even when no established timing is set, leaving an empty list below
    // it.
    report += QStringLiteral("\nStandard timings supported\n");
    for (const Value& name : info.arrayValue("Standard timings supported"))
        report += QStringLiteral("  %1\n").arg(name.toString());
}

const unsigned char* asBytes(const QByteArray& block)
{
    // The pointer refers to the array's own storage, so it is valid only while that array exists
    // and is not changed.
    return reinterpret_cast<const unsigned char*>(block.constData());
}

bool isEDIDBlock(const QByteArray& block)
{
    // The size is tested first, so the header comparison never reads past a short or empty block.
    // The checksum plays no part here: a damaged block with a good header is still accepted.
    return block.size() >= kEDIDBlockSize && headerMatches(asBytes(block));
}

}  // namespace

// ---- Pieces ----
void MSG(const QString& message)
{
    // Gives the results of the block checks one common prefix in the application log.
    appLog(QStringLiteral("ParseEDID 1.4.1: %1").arg(message));
}

QString get_vendor_sign(const unsigned char* edid)
{
    // Unlike the serial number, this word has its high byte first. It holds three 5-bit letters
    // with 1 for A: 0x5A63 splits into 22, 19 and 3, which is "VSC". A zero gives '@' and values
    // above 26 give the characters after 'Z'; neither is rejected.
    const unsigned word = (unsigned(edid[8]) << 8) | edid[9];
    const char letters[4] = {char('@' + ((word >> 10) & 31)), char('@' + ((word >> 5) & 31)),
                             char('@' + (word & 31)), '\0'};
    return QString::fromLatin1(letters);
}

int block_type(const unsigned char* block)
{
    // A detailed timing starts with its pixel clock, which is not zero, so a non-zero start means
    // a timing and gives -2. A third byte that is not zero gives -1, which the callers here skip.
    // Otherwise the tag, 0 to 255, is returned.
    if (block[0] != 0 || block[1] != 0)
        return -2;
    if (block[2] != 0)
        return -1;
    return block[3];
}

QString get_monitor_name(const unsigned char* block)
{
    QString text;
    for (int i = 0; i < kDescriptorTextLength; ++i) {
        // The text fills bytes 5 to 17 of the descriptor and may use all 13 without an end mark,
        // so the loop limit matters as much as the break. Characters outside printable ASCII
        // become '?', which keeps control codes out of the output.
        const unsigned char c = block[5 + i];
        if (c == '\n' || c == '\0')
            break;
        text += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar(u'?');
    }
    // Text that ends at once leaves the string null, and firstDescriptorText uses null for "no
    // descriptor". Returning an empty string keeps the two cases apart.
    return text.isNull() ? QStringLiteral("") : text;
}

QString get_monitor_sn(const unsigned char* block)
{
    // Serial text is laid out like a monitor name, so the same reader serves both.
    return get_monitor_name(block);
}

QString get_monitor_alphanum(const unsigned char* block)
{
    return get_monitor_name(block);
}

void parse_dpms_capabilities(unsigned char flags, QString& text)
{
    // Expects the whole feature byte, byte 24, and looks only at its top three bits: 0xE0 prints
    // yes three times, and 0x20 only for active off.
    const auto yesNo = [](bool on) { return on ? "yes" : "no"; };
    text += QString::asprintf("Power Management:\tActive off: %s\tSuspend: %s\tStandby: %s\n",
                              yesNo(isSet(flags, 5)), yesNo(isSet(flags, 6)), yesNo(isSet(flags, 7)));
}

float floatfrombinaryfraction(unsigned value)
{
    // The value has ten bits, so the result runs from 0 to just under 1. Dividing by a power of
    // two is exact in a float.
    return float(value) / 1024.0f;
}

// Text twin of limitsDictionary, reading the same bytes; here a missing pixel clock gets its own
// line instead of being left out.
void parse_monitor_limits(const unsigned char* b, QString& text)
{
    text += QString::asprintf("Horizontal Sync:\t\t%u-%u\n", unsigned(b[7]), unsigned(b[8]));
    text += QString::asprintf("Vertical Refresh:\t%u-%u\n", unsigned(b[5]), unsigned(b[6]));
    if (b[9] == 255)
        text += QStringLiteral("# Max pixel clock not provided\n");
    else
        text += QString::asprintf("# Max pixel clock (video bandwidth) %u MHz\n", unsigned(b[9]) * 10);
    if (b[10] != 0)
        text += QString::asprintf("GFT Support: %d\n", int(b[10]));
}

void parse_timing_description(const unsigned char* b, QString& text)
{
    // Shares decodeTiming with the dictionary, so a change to the bit layout there reaches both
    // outputs.
    const Timing t = decodeTiming(b);
    text += QString::asprintf("Mode:\t%ux%u pixels\n", t.hActive, t.vActive);
    text += QString::asprintf("\tvFreq\t\t%3.3f Hz\n", t.vFrequency());
    text += QString::asprintf("\thFreq\t\t%6.3f kHz\n", t.hFrequencyKHz());
    text += QString::asprintf("\tPixel Clock\t\t%3.2f MHz\n", t.clockHz / 1e6);
    text += QStringLiteral("\tHTimings\t\t%1\n").arg(t.hTimings());
    text += QStringLiteral("\tVTimings\t\t%1\n").arg(t.vTimings());
    if (t.hasFlags())
        text += QString::asprintf("\tFlags\t\t%s %sHSync %sVSync\n",
                                  t.interlaced ? "Interlaced" : "Non-interlaced",
                                  polarity(t.hPositive), polarity(t.vPositive));
}

// ---- Parsers ----
int parse_edid(const unsigned char* edid, QString& text)
{
    // Text is added to what the caller's string already holds, and the string is filled even when
    // a check fails. The return value, 0 for a sound block and 1 otherwise, is the only sign of
    // that besides the log.
    const bool sound = checkBlock(edid, "parse_edid", true);
    text += QString::asprintf("EDID version %d revision %d\n", edid[18], edid[19]);
    text += QString::asprintf("Display Name\t\t'%s'\nManufacturer\t\t'%s'\nManufacture Date\tWeek %d / %d\nSN\t\t%08x\n",
                              displayName(edid).toLatin1().constData(),
                              get_vendor_sign(edid).toLatin1().constData(), week(edid), year(edid),
                              serialNumber(edid));
    text += QString::asprintf("Max Size:\t\t%d x %d cm\n", edid[22], edid[21]);
    text += QString::asprintf("Gamma:\t\t%2.2f\n", gamma(edid));
    if (isDigital(edid))
        appendDigitalInput(edid, text);
    else
        appendAnalogInput(edid, text);
    // Separate passes over the descriptors print the limits first and the timings last, whatever
    // order the block stores them in.
    for (int i = 0; i < 4; ++i)
        if (block_type(descriptorBlock(edid, i)) == kTagRangeLimits)
            parse_monitor_limits(descriptorBlock(edid, i), text);
    parse_dpms_capabilities(edid[24], text);
    for (int i = 0; i < 4; ++i)
        if (block_type(descriptorBlock(edid, i)) == -2)
            parse_timing_description(descriptorBlock(edid, i), text);
    return sound ? 0 : 1;
}

Dictionary parse_edid_dict(const unsigned char* edid)
{
    // Computed apart from checkBlock, whose result also covers the header; the dictionary must
    // show the state of the checksum alone.
    const bool checksum = checksumPasses(edid);
    checkBlock(edid, "parse_edid_dict", true);
    Dictionary info;
    info.setValue("Checksum", checksum ? "Passed" : "Failed");
    info.setValue("Version", QString::asprintf("%d.%d", edid[18], edid[19]));
    Dictionary chromaticity;
    // Joins the eight high bits with the two low ones. For Rx, a high byte of 163 and low bits of
    // 3 make 163 x 4 + 3 = 655, and 655 / 1024 is about 0.640.
    for (const ChromaticityField& field : kChromaticity)
        chromaticity.setValue(QLatin1String(field.key),
                              floatfrombinaryfraction((unsigned(edid[field.highByte]) << 2)
                                                      | ((edid[field.lowByte] >> field.lowShift) & 3)));
    info.setValue("Chromaticity", chromaticity);
    info.setValue("Display Name", displayName(edid));
    info.setValue("Manufacturer", get_vendor_sign(edid));
    info.setValue("Week", week(edid));
    info.setValue("Year", year(edid));
    // The serial text from a descriptor is preferred, even when it is empty; the number from bytes
    // 12 to 15 is used only when no such descriptor exists.
    const QString serialText = firstDescriptorText(edid, kTagSerial);
    if (serialText.isNull())
        info.setValue("SN", serialNumber(edid));
    else
        info.setValue("SN", serialText);
    for (int i = 0; i < 4; ++i) {
        const unsigned char* block = descriptorBlock(edid, i);
        // Free text descriptors are only written to the log; they get no entry in the dictionary.
        if (block_type(block) == kTagAlphanumeric)
            appLog(QStringLiteral("Found monitor_alphanum (%1): %2")
                       .arg(QString::number(kTagAlphanumeric, 16), get_monitor_alphanum(block)));
    }
    info.setValue("Horizontal Size", int(edid[21]));
    info.setValue("Vertical Size", int(edid[22]));
    info.setValue("Gamma", gamma(edid));
    info.setValue("Video Signal Interface", videoInputDictionary(edid));
    Array limits;
    Array timings;
    for (int i = 0; i < 4; ++i) {
        const unsigned char* block = descriptorBlock(edid, i);
        // Descriptors of other kinds are passed over here; the name, serial and free text ones
        // were handled above.
        if (block_type(block) == kTagRangeLimits)
            limits.append(limitsDictionary(block));
        else if (block_type(block) == -2)
            timings.append(timingDictionary(block));
    }
    // Both arrays are stored even when empty, so their keys are always present.
    info.setValue("Monitor Limits", limits);
    info.setValue("Power Management", Dictionary{{"Active Off", isSet(edid[24], 5)},
                                                 {"Suspend", isSet(edid[24], 6)},
                                                 {"Standby", isSet(edid[24], 7)}});
    info.setValue("Timing Description", timings);
    info.setValue("Standard timings supported", establishedTimings(edid));
    // Only the count is kept. The extension blocks that may follow the base block are not parsed.
    info.setValue("Extension Block Count", int(edid[126]));
    return info;
}

int parse_edid_displayname(const unsigned char* edid, QString& text)
{
    // Skips the log line for a good checksum, so identifying a display writes to the log only when
    // something is wrong.
    const bool sound = checkBlock(edid, "parse_edid_displayname", false);
    text += QString::asprintf("%s %s SN:%08x %d/%d", displayName(edid).toLatin1().constData(),
                              get_vendor_sign(edid).toLatin1().constData(), serialNumber(edid),
                              week(edid), year(edid));
    return sound ? 0 : 1;
}

QString showEDIDInformation(const Dictionary& info)
{
    // Works from the dictionary alone, so it needs no raw bytes; all its lookups depend on the key
    // names that parse_edid_dict stores.
    QString report;
    appendMonitorSection(info, report);
    appendColorSection(info, report);
    appendTimingSection(info, report);
    return report;
}

// ---- The display's block ----
QByteArray readEDIDBlock(DisplayID display)
{
    // The QByteArray makes its own copy of the bytes, so it stays valid after the vector is gone.
    // A display without EDID gives an empty array, which isEDIDBlock turns away.
    const std::vector<std::uint8_t> block = displayList().backend().edidBlock(display);
    return QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
}

QString describeEDID(const QByteArray& block)
{
    // An empty string means the block was short or had a wrong header. A failed checksum still
    // gives a full description, since the parser's return value is not used here.
    if (!isEDIDBlock(block))
        return {};
    QString text;
    parse_edid(asBytes(block), text);
    return text;
}

QString identityOfEDID(const QByteArray& block)
{
    // Same entry test as describeEDID, so both accept and reject the same blocks.
    if (!isEDIDBlock(block))
        return {};
    QString text;
    parse_edid_displayname(asBytes(block), text);
    return text;
}

QString readEDID(DisplayID display)
{
    return describeEDID(readEDIDBlock(display));
}

QString readEDIDFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        appLog(QStringLiteral("Error in opening EDID file '%1'").arg(path));
        return {};
    }
    // Reads one base block at most; the rest of a longer file is ignored.
    const QByteArray block = file.read(kEDIDBlockSize);
    // A short block must stop here, because the parser reads up to fixed offsets without checking
    // the length.
    if (block.size() < kEDIDBlockSize) {
        appLog(QStringLiteral("Error while reading EDID file '%1' (%2 bytes instead of 128)")
                   .arg(path)
                   .arg(block.size()));
        return {};
    }
    const unsigned char* bytes = asBytes(block);
    // Prints the raw bytes in hexadecimal, eight to a row and sixteen rows in all.
    for (int line = 0; line < kEDIDBlockSize / 8; ++line) {
        for (int i = 0; i < 8; ++i)
            std::printf("%2x ", unsigned(bytes[line * 8 + i]));
        std::printf("\n");
    }
    std::fflush(stdout);
    // Unlike describeEDID, this route does not turn away a wrong header: the mismatch is logged
    // and the report is still made.
    return showEDIDInformation(parse_edid_dict(bytes));
}

}  // namespace tp
