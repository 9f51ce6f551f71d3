/*
 * Tests how a parsed format turns into numbers. TimeVaryingSamples fills one value per frame,
 * getVariableValue draws a single value, defaultFloatValue evaluates a text at a given time, and
 * storeValue decides whether a property is a finished constant or a format to keep for later. The
 * parser supplies the formats, and a RecordingEvent stands where an event is needed, so errors and
 * time-varying parameters can be inspected afterwards. Sequences and random draws carry state from
 * one call to the next.
 */
#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "support/RecordingEvent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tp {
namespace {

using namespace format;
using test::RecordingEvent;

constexpr float kFrame = 0.0167f;  // rounds to a 60 Hz refresh

// The optional is dereferenced without a check, so the text must be one that has a format.
Dictionary parse(const char* text) { return *getVariableFormat(QString::fromUtf8(text), nullptr); }

std::vector<float> samplesOf(const char* text, unsigned count, float frameDuration = kFrame)
{
    // The fill value lies outside what the tested formats produce, so a frame that was never
    // written stands out.
    std::vector<float> samples(count, -99.0f);
    RecordingEvent event;
    TimeVaryingSamples(samples.data(), parse(text), frameDuration, count, &event, nullptr);
    return samples;
}

TEST(TimeVaryingSamples, RangeIsASawtoothAtSixtyHertz)
{
    const std::vector<float> samples = samplesOf("0:10(5)", 150);
    // A speed of 5 per second is 5 / 60 = 1 / 12 per frame, so the range of 10 lasts 120 frames.
    // The exact comparison stops at frame 110, since near 120 rounding decides whether a sample
    // still reads 10 or has wrapped to 0. Frame 130 is well past the wrap: 10.83 - 10 = 0.83.
    for (int i = 0; i <= 110; ++i)
        EXPECT_NEAR(samples[i], i / 12.0, 1e-4) << i;
    EXPECT_NEAR(samples[130], 130 / 12.0 - 10.0, 1e-4);
    for (float s : samples) {
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 10.0f);
    }
}

TEST(TimeVaryingSamples, NegativeSpeedSweepsDownFromTheMaximum)
{
    // The speed of -6 takes off 0.1 per frame. By frame 110 the sweep has gone 11 down from 10, to
    // -1, and wraps by one range to 9.
    const std::vector<float> samples = samplesOf("0:10(-6)", 120);
    EXPECT_FLOAT_EQ(samples[0], 10.0f);
    EXPECT_NEAR(samples[1], 9.9f, 1e-5);
    EXPECT_NEAR(samples[110], 10.0 - 11.0 + 10.0, 1e-4);
}

TEST(TimeVaryingSamples, MultipleHoldsEachValueForItsDuration)
{
    const std::vector<float> samples = samplesOf("1,2(0.1)", 24);
    // At 60 Hz, 0.1 s is 6 frames, so frames 0 to 5 hold 1, frames 6 to 11 hold 2, and the list
    // then starts again.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(samples[i], (i / 6) % 2 == 0 ? 1.0f : 2.0f) << i;
}

// A nested value with TIME is drawn once per block, at the block's start time.
TEST(TimeVaryingSamples, SingleValueIsDrawnPerBlock)
{
    // Blocks of 0.1 s start at 0, 0.1 and 0.2 s, and ten times the start time gives 0, 1 and 2.
    // Evaluating at each frame's own time would give 0.17 at frame 1.
    const std::vector<float> samples = samplesOf("[TIME]*10::(0.1)", 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(samples[i], float(i / 6), 1e-5) << i;
}

TEST(TimeVaryingSamples, ExpressionOfTimeAndDuration)
{
    // DURATION is the length of the whole run, 60 frames at 60 Hz or 1 s, which supplies the
    // constant 1.
    const std::vector<float> samples = samplesOf("2*[TIME]+[DURATION]", 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_NEAR(samples[i], 2.0 * i / 60.0 + 1.0, 1e-5) << i;
}

TEST(TimeVaryingSamples, FrameDurationsAreReadAsWholeRefreshRates)
{
    // A missing frame duration reads as 60 Hz; 0.0083 s as 120 Hz.
    EXPECT_NEAR(samplesOf("[TIME]", 2, 0.0f)[1], 1.0 / 60.0, 1e-7);
    // 1 / 0.0083 is 120.48, which is read as 120 Hz, so the second sample falls at exactly 1 / 120
    // s.
    EXPECT_NEAR(samplesOf("[TIME]", 2, 0.0083f)[1], 1.0 / 120.0, 1e-7);
    EXPECT_EQ(samplesOf("[TIME]", 0).size(), 0u);
}

// Mended cases: no unbounded growth, no division by zero, no waiting for a wrap.
TEST(TimeVaryingSamples, DegenerateFormatsStayBounded)
{
    // Minimum and maximum are equal here, so there is no range to wrap around and the value must
    // stay at 3 despite the speed.
    for (float s : samplesOf("3:3(2)", 200))
        EXPECT_EQ(s, 3.0f);
    // A duration shorter than a frame still holds each value for one frame, so the list advances
    // by one entry per sample.
    const std::vector<float> alternating = samplesOf("1,2(0.001)", 4);
    EXPECT_EQ(alternating, (std::vector<float>{1, 2, 1, 2}));
    for (float s : samplesOf("0:1(300)", 100)) {  // 5 ranges per frame
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 1.0f);
    }
    // Durations far beyond or below what a frame count holds.
    EXPECT_EQ(samplesOf("1,2(1e30)", 3), (std::vector<float>{1, 1, 1}));
    // A vanishing duration acts like the one-frame case above. The next line takes an enormous
    // duration from a variable's default, which keeps the first value throughout.
    EXPECT_EQ(samplesOf("1,2(1e-31)", 3), (std::vector<float>{1, 2, 1}));
    EXPECT_EQ(samplesOf("1,2([d:1e30])", 3), (std::vector<float>{1, 1, 1}));
}

TEST(TimeVaryingSamples, ExpressionErrorStopsAndReportsTheEvent)
{
    LogCapture log;
    std::vector<float> samples(5, -1.0f);
    RecordingEvent event;
    // The unknown function makes the evaluation fail. The event receives code 0x402, the
    // evaluation error, and sample 1 keeps its fill value because sampling stops.
    TimeVaryingSamples(samples.data(), parse("[TIME]+nosuchfunction(2)"), kFrame, 5, &event, nullptr);
    EXPECT_EQ(event.fatalError, 0x402);
    EXPECT_EQ(samples[1], -1.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("in TimeVaryingSamples")));
}

TEST(GetVariableValue, SequenceReadsItsIndexThenAdvances)
{
    // The position is stored in the format dictionary itself and changes although the optional is
    // const. Each call reads the current entry and then moves the index, which goes from 2 back to
    // 0 after the last of the three values.
    const std::optional<Dictionary> sequence = parse("1\\2\\3");
    const float values[] = {1, 2, 3, 1};
    const int indices[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(getVariableValue(nullptr, sequence, -1.0f, QString(), nullptr), values[i]);
        EXPECT_EQ(sequence->intValue(kIndex), indices[i]);
    }
}

TEST(GetVariableValue, SeededDrawsOfListsAndRanges)
{
    // Records what the generator yields for this seed. Seeding again with 11 replays the same
    // draws, so each result can be predicted. A list draw uses the remainder by its length: a draw
    // of 7 would pick entry 1, the value 2.
    srandom(11);
    std::vector<long> draws(20);
    for (long& d : draws)
        d = random();
    const std::optional<Dictionary> list = parse("1,2,3");
    srandom(11);
    for (long d : draws)
        EXPECT_EQ(getVariableValue(nullptr, list, 0.0f, QString(), nullptr), float(d % 3 + 1));

    const std::optional<Dictionary> range = parse("0:1");
    srandom(11);
    for (long d : draws) {
        const float v = getVariableValue(nullptr, range, 0.0f, QString(), nullptr);
        // The factor is about 1 / 2^31, which maps the generator's output to a fraction that stays
        // below the upper bound.
        EXPECT_FLOAT_EQ(v, float(d) * 4.656613e-10f);
        EXPECT_LT(v, 1.0f);
    }

    // A range of one value draws nothing from the generator.
    srandom(11);
    EXPECT_EQ(getVariableValue(nullptr, parse("2:2"), 0.0f, QString(), nullptr), 2.0f);
    // Seeing the first recorded draw here proves that the previous call took nothing from the
    // generator.
    EXPECT_EQ(random(), draws[0]);
}

TEST(GetVariableValue, ConstantsAndMissingFormats)
{
    // Without a format the default 7 comes back. In the expression two lines down DURATION counts
    // as 0, leaving 2*3 = 6, and the association further on has no numeric value, so it logs a
    // message and gives the default as well.
    EXPECT_EQ(getVariableValue(nullptr, std::nullopt, 7.0f, QString(), nullptr), 7.0f);
    EXPECT_EQ(getVariableValue(nullptr, parse("0.25"), 7.0f, QString(), nullptr), 0.25f);
    EXPECT_EQ(getVariableValue(nullptr, parse("2*3+[DURATION]"), 0.0f, QString(), nullptr), 6.0f);
    LogCapture log;
    const Dictionary association = parse("1?2");
    EXPECT_EQ(getVariableValue(nullptr, association, 7.0f, QString(), nullptr), 7.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("Some format is not supported.")));
}

TEST(DefaultFloatValue, ValuesFromTheDefaultsWrittenInTheText)
{
    struct Case {
        const char* text;
        float time;
        float expected;
    };
    // The range 0:10(4) has gone 12 after 3 s and wraps to 2, but at time 0 it reads as its upper
    // bound. With blocks of 0.5 s, time 1.2 falls in block 2, the value 3, and time 1.6 in block
    // 3, which wraps to the first value. The saturated index 2^62 leaves remainder 1 by 3, hence
    // 2. Names without a default, and texts without a format, give 0.
    const Case cases[] = {
        {"0.5", 0, 0.5f},
        {"[Contrast:0.25]", 0, 0.25f},
        {"[Contrast]", 0, 0.0f},
        {"0:10(4)", 3, 2.0f},
        {"0:10(4)", 0, 10.0f},
        {"0:10(-4)", 1, 6.0f},
        {"10:0(4)", 3, 2.0f},  // bounds are ordered
        {"5:5(2)", 3, 5.0f},  // mended: an empty range is its one value, not NaN
        {"1,2,3(0.5)", 1.2f, 3.0f},
        {"1,2,3(0.5)", 1.6f, 1.0f},
        {"1,2,3(1e-31)", 1.0f, 2.0f},  // the block index saturates at 2^62
        {"1,2,3(1e-31)", -1.0f, 0.0f},
        {"2*[a:3]+[TIME]", 1, 7.0f},
        {"[a]*sin([TIME])", 1, 0.0f},
        {"x @ y", 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(defaultFloatValue(QString::fromUtf8(c.text), c.time, nullptr), c.expected, 1e-5) << c.text;

    // Supplied values win over defaults written in the text: 2*5 + 1 + 2 = 13, where 3 as the
    // default of a would give 9. The key is Level, without the dollar sign used in the text.
    const Dictionary values{{QStringLiteral("a"), 5.0}, {QStringLiteral("Level"), 2.0}};
    EXPECT_FLOAT_EQ(defaultFloatValue(QStringLiteral("2*[a:3]+[TIME]+[$Level]"), 1, &values), 13.0f);
}

// Values written into expression texts keep every digit a float needs, in fixed notation.
TEST(DefaultFloatValue, SmallValuesSurviveTheExpressionText)
{
    const Dictionary values{{QStringLiteral("a"), 1e-7}};
    EXPECT_NEAR(defaultFloatValue(QStringLiteral("[a]*10000000"), 0, &values), 1.0f, 1e-6);
    // The list runs from the smallest positive float to nearly the largest. Each text must read
    // back as the identical float and must not contain an exponent.
    for (float v : {1e-7f, 1.0f / 3.0f, 123456.7f, -2.5e-5f, 3.4e38f, 1e-45f, 0.0f}) {
        const std::string text = expressionNumber(v).toStdString();
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
}

TEST(ContainsNonPrecomputableFunctions, FindsRandomFunctionsInAnyCase)
{
    // An expression that draws random numbers would freeze at one draw if it were computed ahead
    // of time, so these names must be found whatever their case.
    const std::pair<const char*, bool> cases[] = {
        {"rnd*2", true},  {"RND*2", true},        {"IRand(3)", true}, {"randg(0,1)", true},
        {"RandG(0,1)", true}, {"sin(x)+2", false}, {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(containsNonPrecomputableFunctions(QString::fromUtf8(text)), expected) << text;
}

TEST(StoreValue, ConstantsAreFinalAndListsAreKept)
{
    RecordingEvent event;
    const Dictionary properties{{QStringLiteral("Contrast"), "0.5"},
                                {QStringLiteral("Size"), "1,2,3"},
                                {QStringLiteral("Gain"), "2*3"},
                                {QStringLiteral("Noise"), "rnd*2"}};
    // The format starts out filled, so the check below proves that a constant clears it. A false
    // return means the parameter does not vary with time.
    std::optional<Dictionary> format = Dictionary();
    float value = 0.0f;
    bool precomputable = true;
    EXPECT_FALSE(storeValue(&event, QStringLiteral("Contrast"), properties, &format, &value, &precomputable));
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(format);
    EXPECT_TRUE(precomputable);

    EXPECT_FALSE(storeValue(&event, QStringLiteral("Size"), properties, &format, &value, &precomputable));
    EXPECT_EQ(typeOf(*format), kMultiple);
    // A list has to be drawn at run time, which clears the flag. The flag is not set again before
    // Gain, a constant expression that is evaluated at once to 6 and needs no format.
    EXPECT_FALSE(precomputable);

    EXPECT_FALSE(storeValue(&event, QStringLiteral("Gain"), properties, &format, &value, &precomputable));
    EXPECT_EQ(value, 6.0f);
    EXPECT_FALSE(format);

    // A random expression is never evaluated in advance when the event tracks precomputability.
    precomputable = true;
    // The fill value shows that the random expression was not evaluated: value stays at -1 and the
    // format is kept instead.
    value = -1.0f;
    EXPECT_FALSE(storeValue(&event, QStringLiteral("Noise"), properties, &format, &value, &precomputable));
    EXPECT_EQ(value, -1.0f);
    EXPECT_TRUE(format);
    EXPECT_FALSE(precomputable);
}

TEST(StoreValue, TimeVaryingParametersAreRecorded)
{
    RecordingEvent event;
    const Dictionary properties{{QStringLiteral("Phase"), "360*[TIME]"}, {QStringLiteral("X"), "0:5(1)"}};
    std::optional<Dictionary> format;
    float value = 0.0f;
    bool precomputable = true;
    // A true return marks a parameter that varies with time, either through TIME in an expression
    // or through a range with a speed. Its name is then recorded in the event.
    EXPECT_TRUE(storeValue(&event, QStringLiteral("Phase"), properties, &format, &value, &precomputable));
    EXPECT_FALSE(precomputable);
    // The precomputable pointer may be null, in which case nothing is tracked.
    EXPECT_TRUE(storeValue(&event, QStringLiteral("X"), properties, &format, &value, nullptr));
    EXPECT_EQ(event.timeVarying.keys(), (QStringList{QStringLiteral("Phase"), QStringLiteral("X")}));
    EXPECT_TRUE(event.varList.isEmpty());
}

TEST(StoreValue, MissingArgumentsAreLogged)
{
    LogCapture log;
    float value = 0.0f;
    // Missing arguments lead to a warning for each and a false return, not a crash. The value
    // pointer is given, so no warning about it may appear.
    EXPECT_FALSE(storeValue(nullptr, QStringLiteral("Size"), Dictionary(), nullptr, &value, nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("Warning in storeValue (varKey = Size): varStr is nil")));
    EXPECT_TRUE(log.contains(QStringLiteral("Warning in storeValue (varKey = Size): tagInfo is nil")));
    EXPECT_FALSE(log.contains(QStringLiteral("floatValue is NULL")));
}

}  // namespace
}  // namespace tp
