// The dynamic composition without a window: the children it accepts, their shares of the cycle from
// their dynamic durations, the frame table of a presentation, the lengthening of a sequential
// presentation, the contrast-reversed records asked for only in contrast reversal, an association
// resolved to its current child, and what an unusable temporal frequency or unusable shares give.

#include "model/files/Log.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/DynamicInterval_p.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInContrastStimulus.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

using test::StandInContrastStimulus;
using test::StandInPicture;

// An association composition that presents the given child.
class StandInAssociation final : public test::StandInEvent {
public:
    // In the initialisers the name in front is the member and the one in parentheses the
    // parameter. A null current stands for an association with no child to present.
    StandInAssociation(RunEvent* current, float dynDuration)
        : StandInEvent(EventType::AssociationComposition, QStringLiteral("Pairs")), current(current),
          dynDuration(dynDuration)
    {
    }
    // The association's own value, independent of the child's, so a test can tell which of the two
    // sets the share.
    float getDynDuration() const override { return dynDuration; }
    RunEvent* getCurrentEvent(stimulusTrial*) override { return current; }

    // Not owned. The test that creates the child keeps it alive for as long as the interval may
    // ask for it.
    RunEvent* current;
    float dynDuration;
};

class DynamicIntervalTest : public ::testing::Test {
protected:
    // At 60 Hz a presentation of one second has 60 frames, and the expected frame counts below are
    // worked out from that.
    void SetUp() override { trial.setFrameDuration(1.0f / 60.0f); }

    // A contrast child of the dynamic duration ("DynDuration", seconds; -1 undefined).
    std::unique_ptr<StandInContrastStimulus> child(const QString& name, const char* dynDuration = "-1")
    {
        return StandInContrastStimulus::create(Dictionary{{"Duration", "1"}, {"DynDuration", dynDuration}}, &run, name,
                                               StandInPicture::uniform(4, 4, 1.0f));
    }

    // The result is null when no child is accepted. The name matters to the tests because the
    // messages in the log quote it.
    std::unique_ptr<RunEvent> make(Dictionary properties, EventList children, const QString& name = "Flicker")
    {
        auto creation = test::groupRecord(properties, "Composed Stimuli", name, std::move(children), &run);
        return DynamicInterval::createEvent(creation);
    }

    // Two contrast children of the dynamic durations under an interval of the mode at 5 Hz.
    std::unique_ptr<RunEvent> twoChildren(const char* mode, const char* duration = "1", const char* first = "-1",
                                          const char* second = "-1", const char* frequency = "5",
                                          const QString& name = "Flicker")
    {
        // The order of insertion fixes the numbers in the frame table: "A" is drawn for entries of
        // 1 and "B" for entries of 2, with a minus sign for reversed contrast.
        EventList children;
        children.push_back(child("A", first));
        children.push_back(child("B", second));
        return make(Dictionary{{"DynamicMode", mode}, {"DynamicTF", frequency}, {"Duration", duration}},
                    std::move(children), name);
    }

    // The frame table of one presentation; the record is released.
    std::vector<int> table(RunEvent& interval, GenericEvent* kept = nullptr)
    {
        GenericEvent record = interval.ComputeStimulus(&trial);
        EXPECT_EQ(record.eventype, EventType::DynamicComposition);
        EXPECT_EQ(record.timing, PayloadTiming::TimeVarying);
        const auto* sequence = payloadOf<DynamicSequenceInfo>(record);
        // The entries are copied out because the payload must not be read once the record is freed
        // below. A record without the payload gives an empty table, which the callers' comparisons
        // then reject.
        std::vector<int> entries = sequence ? sequence->sequence : std::vector<int>{};
        if (kept)
            *kept = duplicateGenEvent(record);
        freeGenEvent(record);
        return entries;
    }

    // Runs of equal entries: (entry, length) in order.
    static std::vector<std::pair<int, int>> runs(const std::vector<int>& entries)
    {
        std::vector<std::pair<int, int>> out;
        for (int e : entries) {
            // The test for empty comes first because back() needs an element. A new run is opened
            // with length 0, as the increment below counts its first entry too: 1 1 2 gives (1, 2)
            // and (2, 1).
            if (out.empty() || out.back().first != e)
                out.push_back({e, 0});
            ++out.back().second;
        }
        return out;
    }

    test::RunDisplay display;
    LogCapture log;
    // Intervals and children are created with a pointer to this object. As locals of the test body
    // they are destroyed before it.
    Experiment run;
    stimulusTrial trial;
};

TEST_F(DynamicIntervalTest, TheSettingsDumpNamesModeLoopAndOrder)
{
    struct Case {
        Dictionary properties;
        QStringList lines;
    };
    // The mode "None" is dumped as a sequential presentation, without a frequency. The unknown
    // mode "Sideways", with no loop or order set, leaves the heading alone.
    const Case cases[] = {
        {Dictionary{{"DynamicMode", "Contrast Reversal"},
                    {"DynamicTF", "5"},
                    {"DynamicLoop", "Play"},
                    {"DynamicNbLoop", "3"},
                    {"DynamicOrder", "Back and Forth"}},
         {"\tDynamic Interval Event:", "\t\tContrast Reversal at 5.000000 Hz", "\t\tPlay 3 times",
          "\t\tPlay Back and Forth"}},
        {Dictionary{{"DynamicMode", "None"}, {"DynamicLoop", "Play until"}, {"DynamicOrder", "Random"}},
         {"\tDynamic Interval Event:", "\t\tSequential presentation", "\t\tPlay until interrumpted",
          "\t\tPlay Randomly"}},
        {Dictionary{{"DynamicMode", "Sideways"}}, {"\tDynamic Interval Event:"}},
    };
    for (const Case& c : cases) {
        EventList children;
        children.push_back(child("A"));
        // A copy, since the cases are const and the duration common to them all is added here.
        Dictionary properties = c.properties;
        properties.setValue("Duration", "1");
        auto interval = make(properties, std::move(children));
        // Drops whatever creation has logged, because the whole log is compared with the expected
        // lines and one extra line would fail the test.
        log.clear();
        interval->NSLog();
        EXPECT_EQ(log.lines(), c.lines);
    }
}

TEST_F(DynamicIntervalTest, SharesFollowTheDynamicDurations)
{
    struct Case {
        const char* mode;
        const char* first;
        const char* second;
        const char* frequency;
        std::vector<std::uint32_t> frames;
    };
    // At 5 Hz a cycle is 60 / 5 = 12 frames, split 6 and 6, or 3 and 9 for durations of 0.1 and
    // 0.3. Contrast reversal fits a normal and a reversed pass into the cycle, so each pass has 6
    // frames, 3 for each child. On-off at 2.5 Hz has 24 frames, half of them blank, which leaves
    // 12 to split 3 and 9.
    const Case cases[] = {
        {"Temporal Frequency", "-1", "-1", "5", {6, 6}},
        {"Temporal Frequency", "0.1", "0.3", "5", {3, 9}},
        {"Contrast Reversal", "-1", "-1", "5", {3, 3}},
        {"On-Off", "0.1", "0.3", "2.5", {3, 9}},
        // The frequency does not matter: the children share one second.
        {"None", "-1", "-1", "7", {30, 30}},
    };
    for (const Case& c : cases) {
        auto interval = twoChildren(c.mode, "1", c.first, c.second, c.frequency);
        ASSERT_TRUE(interval);
        // The shares are worked out when a presentation is computed, so one has to be computed
        // before they are read.
        table(*interval);
        EXPECT_EQ(static_cast<DynamicInterval&>(*interval).getEventNbFrames(), c.frames) << c.mode << " " << c.first;
    }
}

TEST_F(DynamicIntervalTest, AFrequencyGivenByAVariableIsReadForEachPresentation)
{
    // Gives the variable a value before the interval that refers to it is created.
    run.setVariableWithFloatValue("[F]", 5.0f);
    auto interval = twoChildren("Temporal Frequency", "1", "-1", "-1", "[F]");
    auto& dynamic = static_cast<DynamicInterval&>(*interval);
    // One interval serves both passes, so a frequency kept from the first would show in the
    // second. At 2.5 Hz the cycle is 24 frames, 12 for each child.
    for (const auto& [frequency, frames] : {std::pair{5.0f, 6u}, std::pair{2.5f, 12u}}) {
        run.setVariableWithFloatValue("[F]", frequency);
        GenericEvent record = dynamic.ComputeStimulus(&trial);
        EXPECT_EQ(dynamic.getEventNbFrames(), (std::vector<std::uint32_t>{frames, frames})) << frequency;
        // The report entry holds the number the variable had for this presentation, not the
        // variable's name.
        EXPECT_FLOAT_EQ(dynamic.getCurrentReport()->floatValue("DynamicTF"), frequency);
        freeGenEvent(record);
    }
}

TEST_F(DynamicIntervalTest, APresentationOfTwoChildrenAtFiveHertz)
{
    using Runs = std::vector<std::pair<int, int>>;
    // Sixty frames hold five cycles of 12, hence ten runs of 6.
    auto cycling = twoChildren("Temporal Frequency");
    EXPECT_EQ(runs(table(*cycling)), (Runs{{1, 6}, {2, 6}, {1, 6}, {2, 6}, {1, 6}, {2, 6}, {1, 6}, {2, 6}, {1, 6},
                                          {2, 6}}));
    auto reversal = twoChildren("Contrast Reversal");
    const std::vector<int> reversed = table(*reversal);
    ASSERT_EQ(reversed.size(), 60u);
    // Fifteen frames cover one whole cycle of 12, both children normal and then both reversed, and
    // the first run of the next cycle, where the sign turns positive again.
    EXPECT_EQ(runs(std::vector<int>(reversed.begin(), reversed.begin() + 15)),
              (Runs{{1, 3}, {2, 3}, {-1, 3}, {-2, 3}, {1, 3}}));
    auto fused = twoChildren("Fused");
    const std::vector<int> alternating = table(*fused);
    ASSERT_EQ(alternating.size(), 60u);
    // Fused children change places on every frame: even frames draw the first child, odd frames
    // the second.
    for (std::size_t f = 0; f < alternating.size(); ++f)
        EXPECT_EQ(alternating[f], int(f % 2) + 1) << f;
}

TEST_F(DynamicIntervalTest, TheRecordCarriesEveryChildsRecordAndTheFramesOfItsDuration)
{
    auto interval = twoChildren("Contrast Reversal");
    GenericEvent record = interval->ComputeStimulus(&trial);
    EXPECT_EQ(record.firstframe, 0u);
    // The last frame is inclusive, so 60 frames run from 0 to 59.
    EXPECT_EQ(record.lastframe, 59u);
    // A reference into the record's payload, which is why the record is freed only at the end of
    // the test.
    const auto& sequence = *payloadOf<DynamicSequenceInfo>(record);
    ASSERT_EQ(sequence.count(), 2u);
    for (const GenericEvent& child : sequence.events) {
        EXPECT_EQ(child.eventype, EventType::ContrastStimulus);
        EXPECT_EQ(child.firstframe, 0u);
        EXPECT_EQ(child.lastframe, 2u) << "one appearance of three frames";
    }
    EXPECT_FLOAT_EQ(sequence.temporalFrequency, 5.0f);
    // The 3 + 3 frames of one pass, which is half of the 12-frame cycle because the reversed pass
    // is not counted.
    EXPECT_EQ(sequence.frameCount, 6) << "one pass through the children";
    EXPECT_TRUE(static_cast<DynamicInterval&>(*interval).getCurrentReport()->contains("DynamicTF"));
    freeGenEvent(record);
}

TEST_F(DynamicIntervalTest, ASequentialPresentationIsLengthenedToItsChildrenOrCentred)
{
    // Two children of half a second each: a pass of 60 frames.
    auto shortOne = twoChildren("None", "0.5");
    // Half a second is 30 frames, but the two children need 30 each. The presentation grows to 60
    // frames, and the interval's own duration follows to one second.
    const std::vector<int> lengthened = table(*shortOne);
    EXPECT_EQ(lengthened.size(), 60u);
    EXPECT_FLOAT_EQ(shortOne->getStimDuration(), 1.0f);
    EXPECT_TRUE(log.contains("Trial duration changed to accomodate duration of dynamic stimuli: 1.000000 secs"));

    // 61 frames around the pass: the odd blank frame at the end.
    auto longOne = twoChildren("None", "1.0167");
    // 1.0167 s at 60 Hz is 61 frames, one more than the pass. Half of that margin rounds down to 0
    // in front.
    const std::vector<int> centred = table(*longOne);
    ASSERT_EQ(centred.size(), 61u);
    using Runs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(runs(centred), (Runs{{1, 30}, {2, 30}, {0, 1}}));
    auto longer = twoChildren("None", "1.5");
    // 1.5 s is 90 frames, so the margin of 30 splits evenly, 15 blank frames on each side.
    EXPECT_EQ(runs(table(*longer)), (Runs{{0, 15}, {1, 30}, {2, 30}, {0, 15}}));
}

TEST_F(DynamicIntervalTest, OnlyContrastReversalAsksForReversedTextures)
{
    for (const char* mode : {"Fused", "Temporal Frequency", "None", "Contrast Reversal", "On-Off"}) {
        EventList children;
        children.push_back(child("A"));
        // Taken before the list is moved into the interval, which owns the child from then on.
        auto* stimulus = static_cast<StandInContrastStimulus*>(children.back().get());
        auto interval = make(Dictionary{{"DynamicMode", mode}, {"DynamicTF", "5"}, {"Duration", "1"}},
                             std::move(children));
        table(*interval);
        EXPECT_EQ(stimulus->computations, 1) << mode;
        // The flag must be false in the four other modes as well. Wrapping both sides compares the
        // text of the names, not their addresses.
        EXPECT_EQ(stimulus->lastNegative, QLatin1String(mode) == QLatin1String("Contrast Reversal")) << mode;
    }
}

TEST_F(DynamicIntervalTest, AnAssociationShowsItsCurrentChildForItsOwnShare)
{
    // Declared before the interval and so destroyed after it, as the association only borrows this
    // child. Its own dynamic duration stays undefined.
    auto presented = child("Target");
    EventList children;
    children.push_back(child("A", "0.1"));
    children.push_back(std::make_unique<StandInAssociation>(presented.get(), 0.3f));
    auto interval = make(Dictionary{{"DynamicMode", "Temporal Frequency"}, {"DynamicTF", "5"}, {"Duration", "1"}},
                         std::move(children));
    ASSERT_TRUE(interval);
    table(*interval);
    EXPECT_EQ(presented->computations, 1);
    // Shares of 3 and 9 follow from 0.1 and the association's 0.3. The undefined value of the
    // presented child, mixed with 0.1, would have given 6 and 6.
    EXPECT_EQ(static_cast<DynamicInterval&>(*interval).getEventNbFrames(), (std::vector<std::uint32_t>{3, 9}));

    // Without a current child its slot draws nothing and is passed over.
    EventList orphaned;
    orphaned.push_back(child("A"));
    orphaned.push_back(std::make_unique<StandInAssociation>(nullptr, -1.0f));
    auto lonely = make(Dictionary{{"DynamicMode", "Temporal Frequency"}, {"DynamicTF", "5"}, {"Duration", "1"}},
                       std::move(orphaned));
    GenericEvent record = lonely->ComputeStimulus(&trial);
    const auto& sequence = *payloadOf<DynamicSequenceInfo>(record);
    // The slot without a child stays in the list, so there are still two records, the second with
    // no descriptor.
    ASSERT_EQ(sequence.count(), 2u);
    EXPECT_EQ(sequence.events[1].descriptor, nullptr);
    // The missing child comes to light only when a presentation is computed, hence a run-time
    // warning and not one at creation.
    EXPECT_TRUE(log.contains("Run-time warning in Dynamic Composing 'Flicker': Type of event 'Pairs' not supported "
                             "in dynamic composing, event will be skipped!"));
    freeGenEvent(record);
}

// The children's entries open with the interval's presentation and close with it, each with what
// the end of a presentation writes; an association's entry is its current child's.
TEST_F(DynamicIntervalTest, TheChildrensReportEntriesCloseWithThePresentation)
{
    auto presented = child("Target");
    EventList children;
    children.push_back(child("A"));
    children.push_back(child("B"));
    children.push_back(std::make_unique<StandInAssociation>(presented.get(), -1.0f));
    auto interval = make(Dictionary{{"DynamicMode", "Temporal Frequency"}, {"DynamicTF", "5"}, {"Duration", "1"}},
                         std::move(children));
    ASSERT_TRUE(interval);
    // The second round shows that entries open anew after closing: each report must hold exactly
    // as many entries as there were presentations.
    for (int presentation = 1; presentation <= 2; ++presentation) {
        // Computing the presentation opens the entries, and End below closes them. The record is
        // already freed by then, so closing does not depend on it.
        table(*interval);
        TimingResult result;
        result.onset = 2.0;
        result.offset = 3.0;
        interval->End(result);
        const EventList& shown = *interval->getChildrenEventList();
        // The third child in the list is the association, so the child it presents is looked at
        // directly in its place.
        for (RunEvent* event : {shown[0].get(), shown[1].get(), static_cast<RunEvent*>(presented.get())}) {
            const Array report = event->getReport();
            // Stops the test on a wrong count, before last() is called on an array that might be
            // empty.
            ASSERT_EQ(report.count(), presentation) << event->getEventName().toStdString();
            const Dictionary entry = report.last().toDictionary();
            EXPECT_EQ(entry.stringValue("Name"), event->getEventName());
            EXPECT_EQ(entry.doubleValue("Onset"), 2.0);
            EXPECT_EQ(entry.doubleValue("Duration"), 1.0);
            EXPECT_EQ(entry.doubleValue("Offset"), 3.0);
            EXPECT_TRUE(entry.contains("EndTime"));
        }
        EXPECT_EQ(interval->getReport().count(), presentation);
    }
}

TEST_F(DynamicIntervalTest, ChildrenItCannotShowAreSkippedAndNoneLeftIsNoInterval)
{
    EventList children;
    children.push_back(child("A"));
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Sound, "Beep"));
    children.push_back(std::make_unique<test::StandInEvent>(EventType::DynamicComposition, "Inner"));
    auto interval = make(Dictionary{{"DynamicMode", "Fused"}, {"Duration", "1"}}, std::move(children));
    ASSERT_TRUE(interval);
    // Only the contrast child counts. The sound and the nested dynamic composition are each
    // refused with a warning, and one accepted child is enough for an interval.
    EXPECT_EQ(static_cast<DynamicInterval&>(*interval).getNbAcceptedEvents(), 1u);
    EXPECT_TRUE(log.contains("Warning in Dynamic Composing 'Flicker': Type of event 'Beep' not supported in dynamic "
                             "composing, event will be skipped!"));
    EXPECT_TRUE(log.contains("Warning in Dynamic Composing 'Flicker': Type of event 'Inner' not supported in dynamic "
                             "composing, event will be skipped!"));

    EventList movies;
    movies.push_back(std::make_unique<test::StandInEvent>(EventType::Movie, "Clip"));
    // The movie is refused too, and with nothing left to show creation returns null after an
    // error.
    EXPECT_FALSE(make(Dictionary{{"DynamicMode", "Fused"}}, std::move(movies)));
    EXPECT_TRUE(log.contains("Error in Dynamic Composing 'Flicker': no valid stimulus!"));
}

TEST_F(DynamicIntervalTest, AFrequencyOfZeroOrLessDrawsNothingAfterAnError)
{
    for (const char* frequency : {"0", "-5"}) {
        // These modes take their shares from the frequency. "None" is left out because its
        // children share one second whatever the frequency is.
        for (const char* mode : {"Temporal Frequency", "Contrast Reversal", "On-Off"}) {
            log.clear();
            // Each combination gets its own name, such as "On-Off-5", which ties the error to the
            // interval that caused it.
            const QString name = QLatin1String(mode) + QLatin1String(frequency);
            auto interval = twoChildren(mode, "1", "-1", "-1", frequency, name);
            const std::vector<int> entries = table(*interval);
            // The table keeps the full 60 frames, all blank: the presentation lasts as long as
            // asked and draws nothing. The parentheses make 60 zeros, where braces would make the
            // two elements 60 and 0.
            EXPECT_EQ(entries, std::vector<int>(60, 0)) << mode << " " << frequency;
            // The message prints the frequency with six decimals, so "-5" is expected as
            // -5.000000.
            EXPECT_TRUE(log.contains(QStringLiteral("Error in Dynamic Composing '%1': a temporal frequency of %2 "
                                                    "Hz gives its events no share of the cycle, nothing is drawn!")
                                         .arg(name, QString::asprintf("%f", QString(frequency).toDouble()))))
                << mode << " " << frequency;
        }
    }
}

TEST_F(DynamicIntervalTest, UnusableDynamicDurationsShareTheCycleEquallyWithAWarning)
{
    // The first pair mixes an undefined duration with a given one. In the second both are given,
    // but a sum of 0 leaves no proportion to split by.
    for (const auto& [first, second] : {std::pair{"-1", "0.3"}, std::pair{"0", "0"}}) {
        log.clear();
        const QString name = QStringLiteral("Shares %1 %2").arg(first, second);
        auto interval = twoChildren("Temporal Frequency", "1", first, second, "5", name);
        table(*interval);
        // Half each of the 12-frame cycle at 5 Hz, the same shares as when both durations are
        // undefined.
        EXPECT_EQ(static_cast<DynamicInterval&>(*interval).getEventNbFrames(), (std::vector<std::uint32_t>{6, 6}))
            << first << " " << second;
        EXPECT_TRUE(log.contains(QStringLiteral("Warning in Dynamic Composing '%1': the dynamic durations of its "
                                                "events mix undefined and given values or add up to 0, the events "
                                                "share the cycle equally!")
                                     .arg(name)));
    }
}

}  // namespace
}  // namespace tp
