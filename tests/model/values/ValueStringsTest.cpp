/*
 * Fixes the text forms of colours, fonts, display resolutions, chromatic modes, design names,
 * media paths and measured values. Where a writer and a reader belong together, the writer's exact
 * text is pinned and the same form is given to the reader, so a change to either side alone shows
 * up. Readers also get short, padded or malformed texts and must answer with zeros, an empty or
 * null text, or a fixed phrase. The tests share no state and can run in any order.
 */
#include "model/files/Paths.h"
#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>

using namespace tp;

TEST(ValueStrings, ColourTextsAreWrittenWithSixDecimalsAndReadForgivingly)
{
    EXPECT_EQ(setStringfromColor(RGBAColor{0.5, 0.5, 0.5, 1.0}),
              "0.500000;0.500000;0.500000;1.000000");
    EXPECT_EQ(setStringfromColorwithAlpha(RGBAColor{1.0, 0.0, 0.25, 1.0}, 0.125),
              "1.000000;0.000000;0.250000;0.125000");
    // A colour in another colour model is written in RGB.
    EXPECT_EQ(setStringfromColor(QColor::fromHsvF(0.0f, 1.0f, 1.0f)),
              "1.000000;0.000000;0.000000;1.000000");

    struct Case {
        const char* text;
        RGBAColor expected;
    };
    // Fields keep their position: in ";abc;0.5;1" the empty and the non-numeric field read 0 and
    // 0.5 is still blue. A number counts up to the first character that doesn't belong to it, so
    // "0.8xyz" is 0.8. Missing fields read 0, alpha included, so "1;0;0" is a red with alpha 0,
    // not an opaque one.
    const Case cases[] = {
        {"0.2;0.4;0.6;0.8", {0.2, 0.4, 0.6, 0.8}},
        {"0.2 ;0.4;0.6;0.8", {0.2, 0.4, 0.6, 0.8}},
        {" 0.2; 0.4 ;\t0.6;0.8xyz", {0.2, 0.4, 0.6, 0.8}},
        {"0.2;0.4", {0.2, 0.4, 0.0, 0.0}},
        {"1;0;0", {1.0, 0.0, 0.0, 0.0}},
        {"", {0.0, 0.0, 0.0, 0.0}},
        {";abc;0.5;1", {0.0, 0.0, 0.5, 1.0}},
        {"0.500000;0.500000;0.500000;1.000000", {0.5, 0.5, 0.5, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(getRGBAfromString(c.text), c.expected);
        // No case expects -1, so a component the reader leaves unwritten fails the comparison.
        float r = -1, g = -1, b = -1, a = -1;
        getComponentsfromString(c.text, r, g, b, a);
        EXPECT_FLOAT_EQ(r, float(c.expected.red));
        EXPECT_FLOAT_EQ(g, float(c.expected.green));
        EXPECT_FLOAT_EQ(b, float(c.expected.blue));
        EXPECT_FLOAT_EQ(a, float(c.expected.alpha));
        float rgba[4] = {-1, -1, -1, -1};
        getRGBAGLfloatfromString(c.text, rgba);
        EXPECT_FLOAT_EQ(rgba[0], r);
        EXPECT_FLOAT_EQ(rgba[3], a);
    }
    // Written and read back without losing precision.
    const RGBAColor odd{0.123456, 0.654321, 0.000001, 0.999999};
    // The text holds six decimals and these components have no more than six, so nothing is
    // rounded away. A seventh decimal would not survive the trip.
    EXPECT_EQ(getRGBAfromString(setStringfromColor(odd)), odd);
}

TEST(ValueStrings, FontTextsSplitIntoNameAndWholePointSize)
{
    EXPECT_EQ(fontString("Times-Roman", 36.0), "Times-Roman 36");
    struct Case {
        const char* text;
        const char* name;
        int size;
    };
    // The size is cut, not rounded up: "Helvetica 12.5" gives 12. Blanks around the name are
    // dropped however many there are, and a text without a size is all name with size 0.
    const Case cases[] = {
        {"Times-Roman 36", "Times-Roman", 36},
        {"Helvetica 12.5", "Helvetica", 12},
        {"  Courier   18", "Courier", 18},
        {"Symbol", "Symbol", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(getFontNamefromString(c.text), c.name);
        EXPECT_EQ(getFontSizefromString(c.text), c.size);
    }
}

TEST(ValueStrings, ResolutionTextsHaveTwoBlanksBeforeDepthAndRate)
{
    const QString text = resolutionString(1024, 768, 32, 85);
    EXPECT_EQ(text, "1024 x 768  32 bits  85 Hz");

    int width = 0, height = 0, bits = 0, rate = 0;
    getResolutionDetails(text, &width, &height, &bits, &rate);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(rate, 85);

    // One blank instead of two reads the same; a missing part reads 0.
    getResolutionDetails("1920 x 1080 24 bits 60 Hz", &width, &height, &bits, &rate);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(rate, 60);
    // The variables still hold 24 and 60 from the call before, so the zeros below prove that a
    // missing part is written as 0 and not left alone.
    getResolutionDetails("800 x 600", &width, &height, &bits, &rate);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(rate, 0);

    // Absent outputs are skipped.
    getResolutionDetails(text, nullptr, nullptr, nullptr, nullptr);
    int onlyRate = 0;
    // Null outputs before the rate must not stop or shift the reading of the later parts.
    getResolutionDetails(text, nullptr, nullptr, nullptr, &onlyRate);
    EXPECT_EQ(onlyRate, 85);
}

TEST(ValueStrings, DisplayTitlesCarryTheDisplayNumberAndTheResolutionUnchanged)
{
    const QString resolution = resolutionString(1280, 1024, 32, 75);
    const QString title = displayTitle(2, resolution);
    EXPECT_EQ(title, "Display #2 at 1280 x 1024  32 bits  75 Hz");

    int display = 0;
    // The resolution comes back with its double blanks intact, equal to what resolutionString
    // wrote, so it can be compared with or read as any other resolution text.
    EXPECT_EQ(getDisplayResolutionDetails(title, &display), resolution);
    EXPECT_EQ(display, 2);
    EXPECT_EQ(getDisplayResolutionDetails(title, nullptr), resolution);
    // The display number is still 2 here; a text that is no title must reset it to 0 as well as
    // return an empty resolution.
    EXPECT_EQ(getDisplayResolutionDetails("no title", &display), "");
    EXPECT_EQ(display, 0);
}

TEST(ValueStrings, ChromaticModeNamesAndCodesMapBothWaysWithoutCodeNine)
{
    // Walking the program's own table covers a new entry without a change here. Names and codes
    // must both be unique, or one of the two directions would find another entry.
    for (const ChromaticModeName& mode : chromaticModeNames) {
        SCOPED_TRACE(mode.name);
        EXPECT_EQ(getCodeForChromaticMode(mode.name), mode.code);
        EXPECT_EQ(getChromaticModeForCode(mode.code), mode.name);
    }
    // Names match exactly, case and trailing characters included; anything else gives 0.
    EXPECT_EQ(getCodeForChromaticMode("Color Bits#"), 11);
    EXPECT_EQ(getCodeForChromaticMode("rgb"), 0);
    EXPECT_EQ(getCodeForChromaticMode("mono bits++"), 0);
    // Code 9 is a gap inside the range, 12 and -1 lie beyond its ends. All three give the fixed
    // phrase.
    EXPECT_EQ(getChromaticModeForCode(9), "Undefined Chromatic Mode");
    EXPECT_EQ(getChromaticModeForCode(12), "Undefined Chromatic Mode");
    EXPECT_EQ(getChromaticModeForCode(-1), "Undefined Chromatic Mode");
}

TEST(ValueStrings, DesignNameForKindReadsTheKindsOwnKey)
{
    // The keys for multi-element, settings and other designs are filled in too, so a null answer
    // below comes from the kind itself and not from an absent key.
    const Dictionary properties{{"MethodName", "Staircase"},   {"ProcedureName", "nAFC"},
                                {"ComposeName", "Timeline"},   {"VisualName", "Grating"},
                                {"MultimediaName", "Text List"}, {"MEName", "RDK"},
                                {"SettingsName", "Display"},   {"MiscName", "Other"}};
    struct Case {
        const char* kind;
        const char* name;  // null: none
    };
    const Case cases[] = {
        {"Method", "Staircase"},        {"Procedure", "nAFC"},
        {"Composed Stimuli", "Timeline"}, {"Visual Stimulus", "Grating"},
        {"Multimedia", "Text List"},    {"Multi-Elements", "RDK"},
        {"Experiment", nullptr},        {"Misc Stimulus", nullptr},
        {"method", nullptr},            {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString name = designNameForKind(c.kind, properties);
        // A null QString compares equal to an empty one, so "no name" has to be checked with
        // isNull().
        if (c.name)
            EXPECT_EQ(name, c.name);
        else
            EXPECT_TRUE(name.isNull());
    }
    EXPECT_TRUE(designNameForKind("Method", Dictionary{}).isNull());
}

TEST(ValueStrings, PathRelativeToBundleResolvesTheMediaMarker)
{
    // Asked for at run time, so the expected paths hold wherever the resources are installed.
    const QString media = paths::resources() + "/MEDIA";
    EXPECT_EQ(pathRelativeToBundle("($TESSAPHORINEMEDIA)/Images/face.tif"),
              media + "/Images/face.tif");
    // Anything before the marker is dropped.
    EXPECT_EQ(pathRelativeToBundle("/Users/someone/($TESSAPHORINEMEDIA)/Sounds/beep.aiff"),
              media + "/Sounds/beep.aiff");
    // A slash missing after the marker is supplied, while the first case shows that one already
    // there is not doubled.
    EXPECT_EQ(pathRelativeToBundle("($TESSAPHORINEMEDIA)Images/face.tif"),
              media + "/Images/face.tif");
    EXPECT_EQ(pathRelativeToBundle("/home/someone/face.tif"), "/home/someone/face.tif");
    EXPECT_EQ(pathRelativeToBundle(""), "");
}

TEST(ValueStrings, FormattedValueWithSignificantDigits)
{
    struct Case {
        double value;
        double error;
        int digits;
        const char* text;
    };
    // From 1 upwards the digit count means decimals: 123456.0 with 2 gives "123456.00". Below 1 it
    // counts significant digits: 0.00012345 with 2 gives "0.00012", where two decimals would leave
    // nothing but zeros. An error of 0 drops the whole "±" part, and a value of 0 is written "0."
    // in each case here.
    const Case cases[] = {
        {0, 0, 3, "0."},
        {0.0123, 0, 3, "0.0123"},
        {12.345, 0, 3, "12.345"},
        {0.0123, 0.0004, 2, "0.012 ± 0.0004"},
        {12.3, 0.4, 2, "12.30 ± 0.40"},
        {0, 0.05, 2, "0. ± 0.050"},
        {0, 3, 2, "0. ± 3.00"},
        {-0.5, 0, 2, "-0.50"},
        // Negative values take the fixed form whatever their size.
        {-0.0123, 0.0004, 2, "-0.01 ± 0.00"},
        {1.0, 0, 3, "1.000"},
        {123456.0, 0, 2, "123456.00"},
        {0.00012345, 0, 2, "0.00012"},
        // What is no number is said in a word, never printed as "nan" or "-inf".
        {std::nan(""), 0, 2, "undefined"},
        {-HUGE_VAL, 0, 2, "minus infinite"},
        {HUGE_VAL, 0.5, 2, "infinite"},
        {12.3, std::nan(""), 2, "12.30 ± undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The "±" takes more than one byte in UTF-8, so the expected text is decoded before the
        // comparison.
        EXPECT_EQ(formattedValueWithSignificantDigits(c.value, c.error, c.digits),
                  QString::fromUtf8(c.text));
    }
}
