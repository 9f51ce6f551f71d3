// The gamma page's measurement actions against a recording run: which runs the "Both for all
// guns" chain makes in each chromatic mode with which escape flags, what is filed, the transfer a
// bit-stealing check takes, and a reading count the display cannot tell apart refused before a run.
#include "calibration/panel/GammaCalibrationProcedure_p.h"

#include "calibration/panel/GammaPageModel.h"
#include "calibration/records/CalibrationPages.h"
#include "support/calibration/CalibrationManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tp;
using test::calibrationRecord;

namespace {

struct MadeRun {
    QString guns;
    int runMode;
    bool correction;
    bool escapeToStart;
    bool escapeToFinish;
    // The correction handed to the run, two values for each gun, with the exponents at the even
    // indices 0, 2 and 4.
    std::array<double, 6> transfer;
    // Leaves transfer out, so expected runs can be written without it. A test that cares about the
    // correction checks its values separately and with a tolerance, as they come from a fit.
    bool operator==(const MadeRun& o) const
    {
        return guns == o.guns && runMode == o.runMode && correction == o.correction && escapeToStart == o.escapeToStart
            && escapeToFinish == o.escapeToFinish;
    }
};

// Lets the test framework print a readable run when two lists differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const MadeRun& run)
{
    return out << run.guns.toStdString() << (run.correction ? " check" : " measure") << " mode " << run.runMode
               << " start " << run.escapeToStart << " finish " << run.escapeToFinish;
}

// Answers every run with readings of a display of gamma 2.2 (linear once corrected), unless told
// to fail one.
class RecordingRun : public GammaRunPort {
public:
    std::optional<Dictionary> gammaRun(const Dictionary& calibration, const std::array<double, 6>& transfer,
                                       int runMode, bool escapeToStart, bool escapeToFinish, bool correction,
                                       const std::optional<Dictionary>&) override
    {
        const QString guns = calibration.dictionaryValue("GammaCalibration").stringValue("Guns");
        // Recorded before the failure test, so a run that fails still appears in the list and is
        // counted.
        runs.push_back({guns, runMode, correction, escapeToStart, escapeToFinish, transfer});
        // Counts from 1. The default of 0 never matches, because the list holds at least one run
        // by now.
        if (int(runs.size()) == failingRun)
            return std::nullopt;
        Array levels, luminances;
        for (int i = 0; i <= 10; ++i) {
            levels.append(i / 10.0);
            // Eleven levels from 0 to 1. A measurement at level 0.5 answers 0.5 to the power 2.2,
            // about 0.218, and a check answers 0.5. The transfer passed in has no influence on the
            // readings, so a wrong correction has to be caught by looking at the recorded
            // transfer.
            luminances.append(correction ? i / 10.0 : std::pow(i / 10.0, 2.2));
        }
        return Dictionary{{"GammaBits", gammaBits}, {"GunBits", 8}, {"GunValues", levels},
                          {"LumValues", luminances}, {"MinLum", 0.4}, {"MaxLum", 90.0}};
    }
    int gammaTableCapacity(const Dictionary&) override { return capacity; }
    std::optional<Dictionary> readyInstrument(const QString&) override
    {
        return Dictionary{{"DeviceName", deviceName}, {"DeviceStatus", true}};
    }
    bool needsSelfCalibration(const QString&) override { return needsZeroCalibration; }
    void selfCalibrate() override { ++selfCalibrations; }
    void stopInstrument(const QString&) override {}
    void setProgressShown(bool) override {}
    void refreshAfterRun(const Dictionary&) override {}

    std::vector<MadeRun> runs;
    int failingRun = 0;
    // How many levels the gamma table can hold apart. This limit is known before a run, whereas
    // gammaBits reaches the procedure in a run's result.
    int capacity = 256;
    int gammaBits = 8;
    QString deviceName = QStringLiteral("Spyder 3");
    bool needsZeroCalibration = false;
    int selfCalibrations = 0;
};

// The transfer stays all zero in these two helpers, which does no harm because the comparison
// ignores it.
MadeRun measure(const char* guns, int mode, bool start, bool finish) { return {guns, mode, false, start, finish, {}}; }
MadeRun check(const char* guns, int mode, bool start, bool finish) { return {guns, mode, true, start, finish, {}}; }

class GammaCalibrationProcedureTest : public test::CalibrationManagerFixture {
protected:
    GammaCalibrationProcedure& procedureWith(Dictionary gamma)
    {
        // Readings is the default type, so a test names a type just when it matters.
        if (!gamma.contains("MeasurementType"))
            gamma.setValue("MeasurementType", "Readings");
        managerWith(Array{calibrationRecord("Lab", {{"GammaCalibration", gamma}})});
        page = std::make_unique<GammaPageModel>(*made);
        // Copies the record's gamma settings into the page before the procedure is built, since
        // the procedure acts on the page's current choices, such as the gun and the number of
        // readings.
        page->updateGammaCalibrationGUI(current().dictionaryValue("GammaCalibration"));
        procedure = std::make_unique<GammaCalibrationProcedure>(*made, *page, run);
        return *procedure;
    }
    Dictionary sets() const { return current().dictionaryValue("GammaCalibration").dictionaryValue("ReadingSets"); }

    // Declared ahead of the page and the procedure, so it is destroyed after them and the
    // procedure's port never dangles. Tests set its fields to shape the answers.
    RecordingRun run;
    std::unique_ptr<GammaPageModel> page;
    std::unique_ptr<GammaCalibrationProcedure> procedure;
};

}  // namespace

TEST_F(GammaCalibrationProcedureTest, AllGunsInRGBMeasuresAndChecksRedGreenBlueThenSelectsRed)
{
    procedureWith(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "11"}}).gammaCalibrate("Both for all guns");
    // Each gun is measured and then checked before the next one starts, because a check needs the
    // fit just filed. Just the first run has the start flag set and none has the finish flag, so
    // the chain goes on without pausing between guns.
    const std::vector<MadeRun> expected{measure("Red", 0, true, false),   check("Red", 0, false, false),
                                        measure("Green", 0, false, false), check("Green", 0, false, false),
                                        measure("Blue", 0, false, false),  check("Blue", 0, false, false)};
    EXPECT_EQ(run.runs, expected);
    EXPECT_EQ(page->page().guns, QStringLiteral("Red"));
    for (const char* key : {"R", "G", "B"}) {
        const Dictionary set = sets().dictionaryValue(key);
        // The first fit parameter is the exponent, which must recover the 2.2 that the simulated
        // display was given.
        EXPECT_NEAR(set.dictionaryValue("FitData").arrayValue("FitParams").at(0).toDouble(), 2.2, 1e-3) << key;
        EXPECT_TRUE(set.value("Correction").isDictionary()) << key;
    }
    EXPECT_FALSE(sets().contains("RGB"));
    // A check runs with the correction of its own gun's fit.
    EXPECT_NEAR(run.runs[1].transfer[0], 1.0 / 2.2, 1e-3);
}

TEST_F(GammaCalibrationProcedureTest, AllGunsInDitheringRunsFourGunsAndTheWhiteCheckWaits)
{
    procedureWith(Dictionary{{"ChromaticMode", "4x4 Dithering"}, {"NbReadings", "11"}}).gammaCalibrate("Both for all guns");
    ASSERT_EQ(run.runs.size(), 8u);
    // Blue's check ends the mode 0 runs and carries the finish flag. White follows in mode 1, and
    // its own check, the last of the eight, carries the flag again. In RGB mode, where white is
    // not run, blue's check has no such flag.
    EXPECT_EQ(run.runs[5], check("Blue", 0, false, true));
    EXPECT_EQ(run.runs[6], measure("White", 1, false, false));
    EXPECT_EQ(run.runs[7], check("White", 1, false, true));
}

TEST_F(GammaCalibrationProcedureTest, AllGunsWithRedDisabledMakesNoRunAndSelectsWhite)
{
    procedureWith(Dictionary{{"ChromaticMode", "Achromatic"}, {"NbReadings", "11"}}).gammaCalibrate("Both for all guns");
    // The chain begins with red, and when that gun cannot be chosen it gives up before any
    // measurement instead of moving on to the guns that can.
    EXPECT_TRUE(run.runs.empty());
    EXPECT_EQ(page->page().guns, QStringLiteral("White"));
}

TEST_F(GammaCalibrationProcedureTest, AFailedStepSkipsTheRestOfTheChain)
{
    // The third run is green's measurement, after red's measurement and check. Red's set is
    // therefore kept, and green leaves nothing behind.
    run.failingRun = 3;
    procedureWith(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "11"}}).gammaCalibrate("Both for all guns");
    EXPECT_EQ(run.runs.size(), 3u);
    EXPECT_TRUE(sets().value("R").isDictionary());
    EXPECT_FALSE(sets().value("G").isDictionary());
}

TEST_F(GammaCalibrationProcedureTest, AMono108CheckTakesTheThreeFitsAndFilesUnderItsOwnKey)
{
    GammaCalibrationProcedure& procedure =
        procedureWith(Dictionary{{"ChromaticMode", "Mono 10.8 bits Bit-Stealing"}, {"NbReadings", "11"}});
    // Fills the red, green and blue sets first, because the bit-stealing check has no fit of its
    // own and builds its correction from theirs.
    procedure.gammaCalibrate("Both for all guns");
    ASSERT_EQ(run.runs.size(), 6u);
    page->page().guns = QStringLiteral("Mono 10.8");
    // Setting the gun's name is not enough; this call makes the page act on the change, as it
    // would after a choice by hand.
    page->changeGammaGun();
    // Drops the six earlier runs so that index 0 is the check under test.
    run.runs.clear();
    procedure.gammaCalibrate("Correction Checking");
    ASSERT_EQ(run.runs.size(), 1u);
    EXPECT_EQ(run.runs[0], check("Mono 10.8", 4, true, true));
    // The even indices 0, 2 and 4 hold the three exponents. A correction built from one gun alone
    // would miss at least one of them.
    for (int gun = 0; gun < 3; ++gun)
        EXPECT_NEAR(run.runs[0].transfer[size_t(2 * gun)], 1.0 / 2.2, 1e-3) << gun;
    EXPECT_TRUE(sets().dictionaryValue("MBS10.8").value("Correction").isDictionary());
}

TEST_F(GammaCalibrationProcedureTest, MoreReadingsThanTheGammaTableTellsApartMakeNoRunAndLowerTheCount)
{
    // With 200 readings asked and 64 distinguishable levels, some readings would repeat a level.
    // The count is cut to 64 and the user can start again, but this action makes no run.
    run.capacity = 64;
    procedureWith(Dictionary{{"ChromaticMode", "Color Bits++"}, {"NbReadings", "200"}});
    procedure->gammaCalibrate("Both for current gun");
    EXPECT_TRUE(run.runs.empty());
    EXPECT_EQ(page->page().nbReadings, QStringLiteral("64"));
    EXPECT_FALSE(sets().value("R").isDictionary());
}

TEST_F(GammaCalibrationProcedureTest, ACheckWithoutAFitMakesNoRun)
{
    // No set has been measured, so there is no correction to check, and the action stops before it
    // reaches the display.
    procedureWith(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "11"}}).gammaCalibrate("Correction Checking");
    EXPECT_TRUE(run.runs.empty());
}

TEST_F(GammaCalibrationProcedureTest, ARunWhosePrecisionCannotTellTheReadingsApartIsNotFiledAndEndsTheChain)
{
    // Three bits give 2 to the power 3, or 8 levels, fewer than the 11 readings asked. The table's
    // capacity is still 256, so the check before the run passes and the shortage appears in the
    // first run's result. Hence one run is recorded but nothing is filed.
    run.gammaBits = 3;
    procedureWith(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "11"}}).gammaCalibrate("Both for all guns");
    EXPECT_EQ(run.runs.size(), 1u);
    EXPECT_EQ(page->page().nbReadings, QStringLiteral("8"));
    EXPECT_FALSE(sets().value("R").isDictionary());
}

TEST_F(GammaCalibrationProcedureTest, AnInstrumentThatAsksSelfCalibratesBeforeEachRunOfTheAction)
{
    run.needsZeroCalibration = true;
    run.deviceName = QStringLiteral("ColorCal 2");
    procedureWith(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "11"}, {"MeasurementType", "ColorCal 2"}})
        .gammaCalibrate("Both for current gun");
    // One measurement and one check make two runs, and the zero calibration is repeated for each
    // of them.
    EXPECT_EQ(run.runs.size(), 2u);
    EXPECT_EQ(run.selfCalibrations, 2);
}

TEST_F(GammaCalibrationProcedureTest, TheSingleStepFormRunsOnceWaitingAtBothEndsWithoutSelfCalibration)
{
    const struct {
        const char* type;
        const char* device;
        bool runs;
    } cases[] = {{"Readings", "", true},
                 {"Spyder 3", "Spyder 3", true},
                 {"Spyder 2", "Spyder 2", true},
                 {"Spyder 2", "Spyder 4", false},
                 // The page shows and stores a record's "Eye-One" as "i1 Display 2", a type this form
                 // does not take.
                 {"Eye-One", "Eye-One Display", false},
                 {"Spyder 4", "Spyder 4", false},
                 {"ColorCal 2", "ColorCal 2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.device);
        // The recording run outlives each pass of the loop, so its list and counter are reset
        // here. Otherwise a refused case would see the runs of the case before it.
        run.runs.clear();
        // The instrument asks for a zero calibration in every case, which gives the later count of
        // 0 its meaning: the request is there and this form does not act on it.
        run.needsZeroCalibration = true;
        run.selfCalibrations = 0;
        run.deviceName = QLatin1String(c.device);
        GammaCalibrationProcedure& procedure =
            procedureWith(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "11"}, {"MeasurementType", c.type}});
        EXPECT_EQ(procedure.gammaCalibrateOld("Gamma Measurement"), c.runs);
        if (!c.runs) {
            EXPECT_TRUE(run.runs.empty());
            continue;
        }
        ASSERT_EQ(run.runs.size(), 1u);
        // Both escape flags are set, unlike in the chain, where a lone start flag opens the first
        // run.
        EXPECT_EQ(run.runs[0], measure("Red", 0, true, true));
        EXPECT_EQ(run.selfCalibrations, 0);
        EXPECT_TRUE(sets().dictionaryValue("R").value("FitData").isDictionary());
    }
}

TEST_F(GammaCalibrationProcedureTest, TheSingleStepFormWithATypedGammaFilesItAndChecksWithItsCorrection)
{
    GammaCalibrationProcedure& procedure =
        procedureWith(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "11"}, {"MeasurementType", "Gamma"}});
    // Refused at this point because neither a fit nor a typed value can supply a correction.
    EXPECT_FALSE(procedure.gammaCalibrateOld("Correction Checking")) << "no typed gamma yet";
    made->pages().gamma.gammaValue = 2.5;
    ASSERT_TRUE(procedure.gammaCalibrateOld("Gamma Measurement"));
    EXPECT_TRUE(run.runs.empty()) << "a typed gamma is filed without a run";
    // The whole set is compared, so filing a typed gamma must not add a date, readings or fit data
    // beside the value.
    EXPECT_EQ(sets().dictionaryValue("R"), (Dictionary{{"GammaValue", 2.5}}));

    ASSERT_TRUE(procedure.gammaCalibrateOld("Correction Checking"));
    ASSERT_EQ(run.runs.size(), 1u);
    EXPECT_EQ(run.runs[0], check("Red", 0, true, true));
    // A typed gamma applies to all three guns alike, although red is the one selected. Each pair
    // is the exponent 1 / 2.5 = 0.4 followed by 1.0. Exact comparison works here because nothing
    // is fitted.
    for (int gun = 0; gun < 3; ++gun) {
        EXPECT_DOUBLE_EQ(run.runs[0].transfer[size_t(2 * gun)], 1.0 / 2.5);
        EXPECT_DOUBLE_EQ(run.runs[0].transfer[size_t(2 * gun + 1)], 1.0);
    }
    // The check adds its correction to the existing set instead of replacing it, so the typed
    // value must still be there afterwards.
    EXPECT_TRUE(sets().dictionaryValue("R").value("Correction").isDictionary());
    EXPECT_DOUBLE_EQ(sets().dictionaryValue("R").doubleValue("GammaValue"), 2.5);
}
