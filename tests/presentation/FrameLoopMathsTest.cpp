/*
 * Checks the arithmetic behind the frame loop from fixed numbers, with no clock or display in
 * play. The envelope tests fit an envelope once and then ask for its gain frame by frame, since
 * the gain depends on the fit, the frame number and the frame duration. The timing tests feed
 * intervals, codes and results straight to the helpers and read back counts or the messages a fake
 * run collected. The response tests turn a list of timed changes into one dictionary per input,
 * which expectPeriods compares with counts and durations.
 */
#include "support/presentation/FrameLoopFakes.h"

#include "model/parameters/PresentationRecords.h"
#include "model/timing/Timing.h"
#include "presentation/drawing/EventDrawing.h"
#include "presentation/input/MultipleResponses_p.h"
#include "presentation/loop/TemporalEnvelope_p.h"
#include "presentation/loop/TimingResults.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tp {
namespace {

struct GainCase {
    unsigned frame;
    float gain;
};

float gainAt(const EnvelopeFit& fit, double fd, unsigned n) { return temporalEnvelopeGain(fit.envelope, n, fd, 1.0f); }

TEST(TemporalEnvelope, GaussianFlanksCentreTheEvents)
{
    const double fd = 1.0 / 60.0;
    const EnvelopeFit fit = fitTemporalEnvelope(3, 1.0, 0.1, fd, 1.0);
    // The flanks reach three times 0.1 s, so 0.3 s at 60 Hz moves the event 18 frames later, and
    // the whole lasts 60 + 2 x 18 = 96 frames. Gains are taken at frame centres: frame 0 lies 17.5
    // frames before the plateau, and exp(-(17.5/60)^2 / (2 x 0.1^2)) = 0.01421.
    EXPECT_EQ(fit.shiftFrames, 18);
    EXPECT_EQ(std::lround(fit.envelope.wholeDuration / fd), 96);
    for (const GainCase c : {GainCase{0, 0.01421f}, {95, 0.01421f}, {17, 0.99653f}, {78, 0.99653f}})
        EXPECT_NEAR(gainAt(fit, fd, c.frame), c.gain, 2e-5) << c.frame;
    for (unsigned n = 18; n <= 77; ++n)
        EXPECT_EQ(gainAt(fit, fd, n), 1.0f) << n;
}

TEST(TemporalEnvelope, RaisedCosineAndLinearRamps)
{
    const double fd = 0.01;
    const EnvelopeFit cosine = fitTemporalEnvelope(5, 0.5, 0.1, fd, 0.5);
    EXPECT_EQ(cosine.shiftFrames, 10);
    EXPECT_EQ(std::lround(cosine.envelope.wholeDuration / fd), 70);
    // Frame 5 has its centre at 5.5 of the 10 ramp frames, so the raised cosine gives (1 -
    // cos(0.55 pi)) / 2 = 0.5782. Frame 65 is 5.5 frames into the falling ramp, leaving 0.45 of it
    // and a gain of 0.4218. The linear ramp below gives 0.55 and 0.45 at the same frames.
    for (const GainCase c : {GainCase{0, 0.00616f}, {5, 0.5782f}, {9, 0.99384f}, {60, 0.99384f}, {10, 1.0f},
                             {59, 1.0f}, {65, 0.4218f}, {69, 0.00616f}})
        EXPECT_NEAR(gainAt(cosine, fd, c.frame), c.gain, 1e-4) << c.frame;

    const EnvelopeFit linear = fitTemporalEnvelope(4, 0.5, 0.1, fd, 0.5);
    for (const GainCase c : {GainCase{0, 0.05f}, {5, 0.55f}, {9, 0.95f}, {65, 0.45f}, {69, 0.05f}})
        EXPECT_NEAR(gainAt(linear, fd, c.frame), c.gain, 1e-4) << c.frame;
}

TEST(TemporalEnvelope, ShortEnvelopeMovesNothingAndUnknownTypesKeepTheGain)
{
    const double fd = 0.01;
    // An envelope of 0.2 s inside an event of 1 s covers the middle, 0.4 to 0.6 s, so frame 50 is
    // shown in full and frame 5 not at all. The event already holds the envelope, hence no shift
    // and an unchanged whole duration.
    const EnvelopeFit square = fitTemporalEnvelope(2, 0.2, 0.0, fd, 1.0);
    EXPECT_EQ(square.shiftFrames, 0);
    EXPECT_DOUBLE_EQ(square.envelope.wholeDuration, 1.0);
    EXPECT_EQ(gainAt(square, fd, 50), 1.0f);  // the middle of the whole duration
    EXPECT_EQ(gainAt(square, fd, 5), 0.0f);
    for (const int type : {0, 6, -1}) {
        const EnvelopeFit fit = fitTemporalEnvelope(type, 0.5, 0.1, fd, 0.5);
        EXPECT_EQ(fit.shiftFrames, 0);
        // The base gain is 0.25 here rather than 1, so that a result of 1 for an unknown type
        // would be noticed.
        EXPECT_EQ(temporalEnvelopeGain(fit.envelope, 3, fd, 0.25f), 0.25f) << type;
    }
    EXPECT_EQ(gainAt(fitTemporalEnvelope(1, 0.5, 0.1, fd, 0.5), fd, 0), 1.0f);
}

TEST(TimingResults, ResponseTimeCountsFromTheFirstFrame)
{
    // 10.000 + 0.55 is the moment of the response and 10.050 the first frame, which leaves 0.5 s.
    // Negative values are codes, not times, and must come through without the subtraction.
    EXPECT_NEAR(responseTimeFromOnset(10.000, 0.55, 10.050), 0.500, 1e-12);
    for (const double code : {-1.0, -2.0, -3.0})
        EXPECT_EQ(responseTimeFromOnset(10.0, code, 10.05), code);
}

TEST(TimingResults, EventFunctionCodesMapToRunErrors)
{
    // Codes 1 to 4 are added to 0x900; other nonzero codes, negative ones included, share 0x9FF.
    const std::pair<int, int> cases[] = {{0, 0},     {1, 0x901}, {2, 0x902},  {3, 0x903},
                                         {4, 0x904}, {5, 0x9FF}, {-1, 0x9FF}, {99, 0x9FF}};
    for (const auto& [code, error] : cases)
        EXPECT_EQ(GenericEventError(code), error) << code;
}

TEST(TimingResults, OnlyIntervalsStrictlyAboveTheFactorAreLate)
{
    const double fd = 0.01;
    ComputeTimer timer;
    initComputerTimer(timer, lateFrameThreshold(1.5f, fd));
    // The third interval is written as the product 1.5 x 0.01 so that it lands on the threshold
    // itself, where it must not count. That leaves 0.0151 and 0.02 as the two late ones.
    for (const double interval : {0.01, 0.015 - 1e-9, double(1.5f) * 0.01, 0.0151, 0.02})
        updateComputerTimerWithInterval(timer, interval);
    EXPECT_EQ(timer.overThreshold, 2);
}

TEST(TimingResults, ErrorsWinOverTheMissedFramesWarning)
{
    TimingResult late;
    late.nbframes = 61;
    late.nbtimedframes = 60;
    late.nblateframes = 1;
    test::FakeRun run;
    reportTimingResult(run, late, QStringLiteral("Text"), true);
    EXPECT_EQ(run.warnings, QStringList{QStringLiteral("1/60 missed frames occurred while running event 'Text'")});
    // With the last argument false the same late result adds no warning, so the count stays at
    // one.
    reportTimingResult(run, late, QStringLiteral("Text"), false);
    EXPECT_EQ(run.warnings.size(), 1);

    TimingResult failed = late;
    failed.error = 0x904;
    reportTimingResult(run, failed, QStringLiteral("Text"), true);
    EXPECT_EQ(run.errors, QStringList{QStringLiteral("Triggering failed while running event 'Text'")});
    EXPECT_EQ(run.warnings.size(), 1);
}

struct PeriodExpectation {
    const char* input;
    int pressed;
    double duration;
};

void expectPeriods(const Dictionary& analysis, std::initializer_list<PeriodExpectation> expected)
{
    // The count catches inputs that were not expected, which the loop over the expected ones would
    // miss.
    EXPECT_EQ(analysis.count(), qsizetype(expected.size()));
    for (const PeriodExpectation& e : expected) {
        const Dictionary entry = analysis.dictionaryValue(QString::fromLatin1(e.input));
        EXPECT_EQ(entry.intValue(QStringLiteral("NbPressed")), e.pressed) << e.input;
        EXPECT_NEAR(entry.doubleValue(QStringLiteral("Duration")), e.duration, 1e-6) << e.input;
        EXPECT_FALSE(entry.contains(QStringLiteral("LastTime")));
    }
}

std::vector<ResponseChange> pressesAndReleases()
{
    return {{0.0f, "None"}, {0.2f, "A"}, {0.5f, "None"}, {0.7f, "B"}};
}

TEST(MultipleResponses, ReleasesEndPeriodsOnlyWithBit8)
{
    // Without bit 8 a release does not end a period: A runs from 0.2 to the press of B at 0.7, and
    // "None" gathers no time. With 9, which adds bit 8, A ends at 0.5 and "None" gets 0 to 0.2 and
    // 0.5 to 0.7, two periods of 0.2 s.
    expectPeriods(analyseMultipleResponses(pressesAndReleases(), 1, 1.0f),
                  {{"None", 2, 0.0}, {"A", 1, 0.5}, {"B", 1, 0.3}});
    const Dictionary measured = analyseMultipleResponses(pressesAndReleases(), 9, 1.0f);
    expectPeriods(measured, {{"None", 2, 0.4}, {"A", 1, 0.3}, {"B", 1, 0.3}});
    const Dictionary none = measured.dictionaryValue(QStringLiteral("None"));
    EXPECT_NEAR(none.doubleValue(QStringLiteral("MeanDuration")), 0.2, 1e-6);
    EXPECT_NEAR(none.doubleValue(QStringLiteral("StdDuration")), 0.0, 1e-3);
}

TEST(MultipleResponses, PressAgainAfterReleaseRestartsThePeriod)
{
    const std::vector<ResponseChange> history{{0.0f, "None"}, {0.2f, "A"}, {0.4f, "None"}, {0.6f, "A"}};
    // The 0.4 s expected for A is the stretch from its second press at 0.6 to the end at 1.0;
    // counting on from the first press at 0.2 would give 0.8.
    expectPeriods(analyseMultipleResponses(history, 1, 1.0f), {{"None", 2, 0.0}, {"A", 2, 0.4}});
    const Array stored = multipleResponseHistory(history);
    ASSERT_EQ(stored.count(), 4);
    EXPECT_EQ(stored.at(1).toDictionary().stringValue(QStringLiteral("Input")), QStringLiteral("A"));
}

}  // namespace
}  // namespace tp
