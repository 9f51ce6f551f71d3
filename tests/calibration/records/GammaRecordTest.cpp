// The gamma record's pure parts: which readings a fit keeps and what it gives, the correction of a
// set, the linearity of a check, the Bits# table and its file, the typed reading and the levels of
// a gamma run.
#include "calibration/records/BitsSharpLUT.h"
#include "calibration/records/GammaRecord.h"
#include "calibration/runs/GammaRunReadings.h"
#include "calibration/runs/TypedReading_p.h"

#include "model/files/Log.h"
#include "support/AllocationCount.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <vector>

namespace tp {
namespace {

// Tests the calculations behind a gamma calibration, from raw readings to the table written for
// Bits#. Readings are cut to their rising prefix and fitted, the fit or a typed gamma becomes a
// correction, and a later check is rated for linearity; the table is then written from the fits.
// Most cases stand in tables, each with a name or key that SCOPED_TRACE adds to a failure. The
// small helpers make ideal power curves, so the expected parameters are known exactly. Typed
// readings and the levels of a run are tested on their own at the end.
Array arrayOf(const std::vector<double>& values)
{
    Array out;
    for (const double v : values)
        out.append(v);
    return out;
}

// The default tag 11 selects the gain and gamma model. A test passes another tag to get a refusal.
Dictionary readingSet(const std::vector<double>& levels, const std::vector<double>& luminances, long tag = 11)
{
    return Dictionary{{"GunValues", arrayOf(levels)}, {"LumValues", arrayOf(luminances)}, {"FitTag", tag}};
}

// The curve runs from 0 to gain, so n must be at least 2: with one point the division would be 0
// by 0.
std::vector<double> powerCurve(int n, double gammaValue, double gain = 1.0)
{
    std::vector<double> y;
    for (int i = 0; i < n; ++i)
        y.push_back(gain * std::pow(double(i) / (n - 1), gammaValue));
    return y;
}

std::vector<double> levels(int n)
{
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back(double(i) / (n - 1));
    return x;
}

TEST(GammaFit, KeepsOnlyTheRisingPrefix)
{
    const struct {
        const char* name;
        std::vector<double> y;
        int kept;
    } cases[] = {
        {"each rise larger than the last", {0.0, 0.1, 0.3, 0.6, 1.0}, 5},
        {"a flattening top", {0.0, 0.2, 0.5, 0.9, 1.0, 1.0}, 4},
        {"rises that shrink at once", {0.0, 0.5, 0.8, 0.9, 1.0}, 2},
        {"first point largest", {1.0, 0.5, 0.2}, 1},
        {"all equal", {0.3, 0.3, 0.3}, 1},
        {"one point", {0.7}, 1},
        {"none", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the empty case data() may be null, so the count of 0 has to be enough to stop any
        // read.
        EXPECT_EQ(risingPointCount(c.y.data(), int(c.y.size())), c.kept);
    }
}

TEST(GammaFit, FitsTheGainGammaModelOrRefuses)
{
    LogCapture log;
    // The power curves have exponents above 1, so their rises keep growing and no point is cut. In
    // the refused curve the second value is below the first, which leaves one point, too few for
    // two parameters.
    const struct {
        const char* name;
        Dictionary set;
        bool fitted;
        double gammaValue;
        double gain;
    } cases[] = {
        {"a clean power law", readingSet(levels(32), powerCurve(32, 2.2)), true, 2.2, 1.0},
        {"with a gain", readingSet(levels(17), powerCurve(17, 1.8, 0.8)), true, 1.8, 0.8},
        {"first point largest", readingSet({0.0, 0.5, 1.0}, {1.0, 0.4, 0.9}), false, 0, 0},
        {"a model that is not a display gamma", readingSet(levels(8), powerCurve(8, 2.0), 5), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fitGammaReadings writes the name of the function into the set it is given, while the
        // parameters and the error come back in the result. The const table entry therefore needs
        // a local set.
        Dictionary set = c.set;
        const std::optional<Dictionary> fit = fitGammaReadings(set);
        ASSERT_EQ(fit.has_value(), c.fitted);
        if (!c.fitted)
            continue;
        EXPECT_EQ(set.stringValue("FitFunction"), QStringLiteral("Gain Gamma Power"));
        const Array params = fit->arrayValue("FitParams");
        ASSERT_EQ(params.count(), 2);
        EXPECT_NEAR(params.at(0).toDouble(), c.gammaValue, 1e-4);
        EXPECT_NEAR(params.at(1).toDouble(), c.gain, 1e-4);
        EXPECT_LT(fit->doubleValue("FitError"), 1e-6);
    }
    // A refusal is also reported in the log, not just by the empty result.
    EXPECT_TRUE(log.contains("no fit"));
}

// A correction is a pair: the exponent 1/gamma and the maximum gain^(-1/gamma), which is the
// inverse of the fitted curve at full luminance. A typed gamma or a fit of one parameter counts as
// gain 1. When a set has both, the fit is used: 2.0 against a typed 3.0 gives exponent 0.5. A
// gamma that is zero, negative or not a number gives no correction.
TEST(GammaFit, TheCorrectionOfASet)
{
    const double nan = std::nan("");
    const struct {
        const char* name;
        Dictionary set;
        bool given;
        double exponent;
        double maximum;
    } cases[] = {
        {"typed 2.0", Dictionary{{"GammaValue", 2.0}}, true, 0.5, 1.0},
        {"fit 2.2, gain 1", Dictionary{{"FitData", Dictionary{{"FitParams", Array{2.2, 1.0}}}}}, true, 1.0 / 2.2, 1.0},
        {"fit 2.2, gain 0.8", Dictionary{{"FitData", Dictionary{{"FitParams", Array{2.2, 0.8}}}}}, true, 1.0 / 2.2,
         std::pow(0.8, -1.0 / 2.2)},
        {"fit of one parameter", Dictionary{{"FitData", Dictionary{{"FitParams", Array{2.5}}}}}, true, 0.4, 1.0},
        {"a fit wins over a typed value",
         Dictionary{{"GammaValue", 3.0}, {"FitData", Dictionary{{"FitParams", Array{2.0, 1.0}}}}}, true, 0.5, 1.0},
        {"neither", Dictionary{{"Date", 1}}, false, 0, 0},
        {"p0 zero", Dictionary{{"FitData", Dictionary{{"FitParams", Array{0.0, 1.0}}}}}, false, 0, 0},
        {"p0 negative", Dictionary{{"FitData", Dictionary{{"FitParams", Array{-2.0, 1.0}}}}}, false, 0, 0},
        {"p0 not a number", Dictionary{{"FitData", Dictionary{{"FitParams", Array{nan, 1.0}}}}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto correction = gammaCorrectionOf(c.set);
        // This must be an ASSERT, since the lines below read the optional.
        ASSERT_EQ(correction.has_value(), c.given);
        if (c.given) {
            EXPECT_NEAR((*correction)[0], c.exponent, 1e-6);
            EXPECT_NEAR((*correction)[1], c.maximum, 1e-5);
        }
    }
    // Pins the worked value for gain 0.8 as a plain number, because the table above computes its
    // expectation with the same formula.
    EXPECT_NEAR(std::pow(0.8, -1.0 / 2.2), 1.107, 1e-3);
}

TEST(GammaFit, LinearityOfACheck)
{
    const Array x = arrayOf(levels(11));
    EXPECT_FLOAT_EQ(correctionLinearity(x, x), 1.0f);
    // Constant luminances have no variance, and dividing by it would give NaN. Both this case and
    // empty input give 0, which reads as a failed check.
    EXPECT_EQ(correctionLinearity(x, arrayOf(std::vector<double>(11, 0.4))), 0.0f) << "luminances that do not vary";
    EXPECT_EQ(correctionLinearity(Array{}, Array{}), 0.0f);
    // A squared curve still looks fairly straight: a line through these eleven points has an R² of
    // about 0.93. It must nevertheless stay below the 0.99 that counts as linear.
    const float curved = correctionLinearity(x, arrayOf(powerCurve(11, 2.0)));
    EXPECT_LT(curved, 0.99f);
    EXPECT_GT(curved, 0.0f);
}

// Fixture for the tests that write, look for and delete files in bitsSharpFolder(). Each test gets
// a fresh temporary home and a fresh log, and fitted makes a gun set that holds nothing but fit
// parameters.
class BitsSharpTable : public ::testing::Test {
protected:
    static Dictionary fitted(double p0, double p1)
    {
        return Dictionary{{"FitData", Dictionary{{"FitParams", Array{p0, p1}}}}};
    }
    test::TemporaryHome home;
    LogCapture log;
};

TEST_F(BitsSharpTable, TheWorkedExample)
{
    // The mode gives "Mono", and the spaces, the "x" and the word "bits" disappear from the rest,
    // so the resolution, depth and rate run together as 10247683285Hz.
    const QString name = bitsSharpFileName("Mono Bits#", "Default", "1024 x 768  32 bits  85 Hz");
    EXPECT_EQ(name, QStringLiteral("MonoDefault10247683285Hz.lut"));
    const Dictionary record{{"ChromaticMode", "Mono Bits#"}, {"ReadingSets", Dictionary{{"RGB", fitted(2.0, 0.8)}}}};
    ASSERT_TRUE(writeBitsSharpTable(record, name));
    const QByteArray text = test::readFile(bitsSharpFolder() + name);
    const QList<QByteArray> lines = text.split('\n');
    // Splitting at the newlines gives one piece more than there are lines, and that last piece is
    // empty.
    ASSERT_EQ(lines.size(), 8193) << "8192 lines, each ended by a newline";
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[0], QByteArray("0.000000\t0.000000\t0.000000"));
    // The last entry is full input, 1 to any exponent, so it equals the maximum: 0.8^(-1/2), about
    // 1.118, which is above 1 and is not cut off. It is computed in float here so that the six
    // printed decimals can agree. In mono mode the one white fit fills all three columns.
    const float m = std::pow(0.8f, -1.0f / 2.0f);
    const QByteArray maximum = QByteArray::number(double(m), 'f', 6);
    EXPECT_EQ(lines[8191], maximum + '\t' + maximum + '\t' + maximum);
    // The absent red set is logged, but it does not stop a mono table from being written.
    EXPECT_TRUE(log.contains("RCalibration missing"));
}

TEST_F(BitsSharpTable, WhatEachModeNeeds)
{
    // A colour table needs fits for red, green and blue, and a mono table needs the white one. A
    // typed gamma does not replace a fit here, although gammaCorrectionOf accepts it. Sets the
    // mode does not use are at most logged as missing. RGB mode needs no table, so it returns true
    // and writes no file.
    const Dictionary gun = fitted(2.2, 1.0);
    const struct {
        const char* name;
        Dictionary record;
        bool result;
        bool written;
        const char* logged;
    } cases[] = {
        {"colour without a blue fit",
         Dictionary{{"ChromaticMode", "Color Bits#"},
                    {"ReadingSets", Dictionary{{"R", gun}, {"G", gun}, {"B", Dictionary{{"GammaValue", 2.0}}}}}},
         false, false, "FitParams missing for B; FitParams = R (2.2, 1), G (2.2, 1)"},
        {"colour with its three fits, no white set",
         Dictionary{{"ChromaticMode", "Color Bits#"}, {"ReadingSets", Dictionary{{"R", gun}, {"G", gun}, {"B", gun}}}},
         true, true, "WCalibration missing"},
        {"mono without a white fit",
         Dictionary{{"ChromaticMode", "Mono Bits#"}, {"ReadingSets", Dictionary{{"R", gun}, {"G", gun}, {"B", gun}}}},
         false, false, "FitParams missing for W"},
        {"no reading sets", Dictionary{{"ChromaticMode", "Mono Bits#"}}, false, false, "ReadingSets missing"},
        {"RGB", Dictionary{{"ChromaticMode", "RGB"}}, true, false, "No need to save corrected LUT to Bits# for 'RGB'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the folder are emptied before each case, or a message or file left by the
        // case before could satisfy the checks.
        log.clear();
        QDir(bitsSharpFolder()).removeRecursively();
        EXPECT_EQ(writeBitsSharpTable(c.record, "table.lut"), c.result);
        EXPECT_EQ(QFile::exists(bitsSharpFolder() + "table.lut"), c.written);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join('\n').toStdString();
        // An absent value must not show up in a message as "(null)".
        EXPECT_FALSE(log.contains("(null)")) << log.lines().join('\n').toStdString();
    }
}

TEST_F(BitsSharpTable, NamesStayInsideTheFolderAndAnUnwritableFolderFails)
{
    // Slashes and leading dots each become an underscore, and the "x" is removed as it is in
    // resolutions. Dots further inside stay, but without a slash they are just part of one file
    // name.
    EXPECT_EQ(reducedBitsSharpName("../x.lut"), QStringLiteral("___.lut"));
    EXPECT_EQ(reducedBitsSharpName("a/../../b"), QStringLiteral("a_.._.._b"));
    // "box 2 bits" loses its "x", its spaces and "bits" and becomes "bo2". Two calibrations named
    // like this would overwrite each other's table.
    EXPECT_EQ(bitsSharpFileName("Color Bits#", "box 2 bits", "800 x 600  32 bits  60 Hz"),
              bitsSharpFileName("Color Bits#", "bo2", "800 x 600  32 bits  60 Hz"))
        << "names that differ only in removed text share a file";

    const Dictionary record{{"ChromaticMode", "Mono Bits#"}, {"ReadingSets", Dictionary{{"RGB", fitted(2.2, 1.0)}}}};
    ASSERT_TRUE(writeBitsSharpTable(record, reducedBitsSharpName("../escape.lut")));
    EXPECT_TRUE(QFile::exists(bitsSharpFolder() + "___escape.lut"));
    // Looks in the parent folder, where the name would have led had it been used as typed.
    EXPECT_FALSE(QFile::exists(QFileInfo(bitsSharpFolder() + "../escape.lut").absoluteFilePath()));

    // A file where the folder should be: the folder cannot be made.
    QDir(bitsSharpFolder()).removeRecursively();
    // The folder path ends with a slash. Dropping it gives the blocking file the folder's own
    // name, and the folder has to be removed first so that the name is free.
    QFile blocker(bitsSharpFolder().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    log.clear();
    EXPECT_FALSE(writeBitsSharpTable(record, "table.lut"));
    EXPECT_TRUE(log.contains("Error in saveBitsSharpHardwareLUTtoFile"));
}

// The text starts with a blank that deleting never removes, so extra deletes on an empty entry do
// nothing. The value is the number at the start of the text: "1.2.3" reads as 1.2, and a lone
// point as 0.
TEST(TypedReadingText, DigitsDeleteAndAFullBuffer)
{
    const struct {
        const char* keys;  // '<' deletes
        const char* text;
        float value;
    } cases[] = {
        {"", " ", 0.0f},       {"30", " 30", 30.0f},  {"7.5", " 7.5", 7.5f}, {"<<", " ", 0.0f},
        {"12<3", " 13", 13.0f}, {"1.2.3", " 1.2.3", 1.2f}, {".", " .", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TypedReading typed;
        // The cast is needed because deleteLast returns nothing, and both branches of the
        // conditional must then be void.
        for (const char* k = c.keys; *k; ++k)
            *k == '<' ? typed.deleteLast() : void(typed.append(*k));
        EXPECT_STREQ(typed.text(), c.text);
        EXPECT_FLOAT_EQ(typed.value(), c.value);
    }
    TypedReading full;
    int appended = 0;
    // append returns false once the buffer is full, which ends the loop. 253 digits, the blank and
    // the terminating zero fill 255 bytes.
    while (full.append('1'))
        ++appended;
    EXPECT_EQ(appended, 253) << "254 characters with the leading blank, and the terminating zero";
    EXPECT_EQ(std::strlen(full.text()), 254u);
    EXPECT_FALSE(full.append('2'));
}

TEST(GammaRunLevels, LimitsLevelsAndTheStoredOrder)
{
    // Chromatic modes 2 and 11 give 32768 readings with both run modes tried here; in mode 0 the
    // run mode decides. The last row has no special depth and gets the 256 passed in. The integer
    // column tells a depth held as the whole number 14 from one held as the decimal 14.0, which
    // compare equal as doubles.
    const struct {
        long chromaticMode;
        int runMode;
        int limit;
        double special;  // 0: none
        bool integer;
    } limits[] = {
        {2, 4, 32768, 14, true}, {11, 0, 32768, 14, true}, {0, 4, 1786, 10.8, false}, {0, 5, 766, 9.6, false},
        {0, 6, 1024, 10.0, false}, {0, 7, 4096, 12.0, false}, {0, 8, 16384, 14.0, false}, {0, 1, 256, 0, false},
    };
    for (const auto& c : limits) {
        SCOPED_TRACE(testing::Message() << c.chromaticMode << "/" << c.runMode);
        const GammaReadingLimit limit = gammaReadingLimit(c.chromaticMode, c.runMode, 256);
        EXPECT_EQ(limit.readings, c.limit);
        ASSERT_EQ(limit.specialBits.has_value(), c.special != 0);
        if (limit.specialBits) {
            EXPECT_DOUBLE_EQ(limit.specialBits->toDouble(), c.special);
            EXPECT_EQ(limit.specialBits->isInteger(), c.integer);
        }
    }

    LogCapture log;
    // Readings are numbered from 1 and run from the brightest patch to the darkest: of five, the
    // first is full red and the fifth black. The stored order is the reverse, with rising levels.
    GammaRunReadings readings(5, GammaRunMode::OneGun, gunFactorsFor("Red"));
    float patch[4];
    readings.patchColour(1, patch);
    EXPECT_EQ(std::vector<float>(patch, patch + 4), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    readings.patchColour(5, patch);
    EXPECT_EQ(patch[0], 0.0f);
    // Stores 42, 32, 22, 12 and 2. Written out they are turned round and scaled by the range, so
    // the middle one becomes (22 - 2) / 40 = 0.5.
    for (int i = 1; i <= 5; ++i)
        readings.store(i, 10.0f * float(5 - i) + 2.0f);
    Dictionary result;
    readings.writeInto(result);
    EXPECT_EQ(result.arrayValue("GunValues"), (Array{0.0, 0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(result.arrayValue("LumValues"), (Array{0.0, 0.25, 0.5, 0.75, 1.0}));
    EXPECT_FLOAT_EQ(result.floatValue("MinLum"), 2.0f);
    EXPECT_FLOAT_EQ(result.floatValue("MaxLum"), 42.0f);

    // Equal readings make the range zero, and this run writes into the dictionary used above, so
    // its luminances must replace the five stored there.
    GammaRunReadings flat(3, GammaRunMode::AllGuns, gunFactorsFor("White"));
    for (int i = 1; i <= 3; ++i)
        flat.store(i, 5.0f);
    flat.writeInto(result);
    EXPECT_EQ(result.arrayValue("LumValues"), (Array{0.0, 0.0, 0.0})) << "equal luminances normalise to 0, not NaN";
    // A bit-stealing gun has no fixed share of red, green and blue, so its factors are all zero.
    EXPECT_EQ(gunFactorsFor("Mono 9.6"), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST(GammaRunLevels, TakingAReadingAllocatesNothing)
{
    // Runs an ordinary mode and a bit-stealing one, so the patch calculation of both is covered.
    for (const int mode : {GammaRunMode::AllGuns, GammaRunMode::MonoBitStealing96}) {
        SCOPED_TRACE(mode);
        GammaRunReadings readings(64, mode, gunFactorsFor("White"));
        float patch[4];
        // Counting starts after the readings object is built, so memory set aside there is not
        // counted. The check comes after stop(), which keeps the test framework's own allocations
        // out of the number.
        test::AllocationCount::start();
        for (int i = 1; i <= 64; ++i) {
            readings.patchColour(i, patch);
            readings.store(i, patch[0]);
        }
        test::AllocationCount::stop();
        EXPECT_EQ(test::AllocationCount::count(), 0);
    }
}

}  // namespace
}  // namespace tp
