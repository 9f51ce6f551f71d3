// The base of single stimuli: durations and onsets as stored parameters, the termination device,
// error messages and their marks, the report entry of a presentation, and the reading of positions
// in their stereo forms.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/PresentationRecords.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/events/GenericStimulus.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tp {
namespace {

using test::validity;

// Each call builds a new node, and as a default argument it runs once per event, so events built
// without a node do not share one. Tests that place the node in a tree or read its mark make it
// themselves and keep the pointer.
std::shared_ptr<SimpleTreeNode> leaf(const QString& name = QStringLiteral("Patch"))
{
    return SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, QStringLiteral("Visual Stimulus"), false, 4));
}

// A single stimulus of no particular kind.
class PlainStimulus final : public GenericStimulus {
public:
    // Kind and name are fixed here and not taken from the node, so every message expected below
    // speaks of 'Patch'.
    PlainStimulus(const Dictionary& properties, RunContext* run, std::shared_ptr<TreeNode> node = leaf())
        : PlainStimulus(EventCreation{properties, QStringLiteral("Visual Stimulus"), QStringLiteral("Patch"),
                                      std::nullopt, run, std::move(node), std::nullopt})
    {
    }
    explicit PlainStimulus(EventCreation creation) : GenericStimulus(EventType::Shape, creation) {}
    void NSLog() const override {}
    // Opens a presentation's entry, as a subclass's ComputeStimulus does.
    void open(const Dictionary& entry) { currentreport = entry; }
};

// Members are built in the order display, log, run and destroyed in reverse, so the run goes
// before the log capture and the display. One capture spans a whole test, which is why loops clear
// it between cases.
class GenericStimulusTest : public ::testing::Test {
protected:
    // The value 0.5 differs from the placeholders expected for "[Dur]" below (1 for a duration, 0
    // for an onset), so reading the variable too early, at construction, would show up as a
    // failure.
    void SetUp() override { run.setVariableWithFloatValue(QStringLiteral("[Dur]"), 0.5f); }

    // The run drawn in 2-D or in stereo.
    void setRendering(const char* mode)
    {
        Dictionary settings = test::experimentSettings();
        settings.setValue("DisplayRendering", mode);
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on
        // with the rendering mode it had before.
        ASSERT_EQ(run.setDisplaySettings(test::experimentNode(settings)), 0);
    }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
};

TEST_F(GenericStimulusTest, DurationsAreNumbersOrPerTrialValuesButNeverTimeVarying)
{
    struct Case {
        const char* duration;  // null: no "Duration" key
        float seconds;
        bool isSet;
        // Null means that the case must log no warning at all.
        const char* warning;
    };
    // An expression of constants is worked out at construction: "2*0.25" gives 0.5 and counts as
    // set. A time-varying "1:5(2)" is replaced by 1 second and counts as set too, while "[Dur]"
    // reports 1 second but stays unset, so the event cannot be precomputed.
    const Case cases[] = {
        {nullptr, 1.0f, true, "No duration defined for event 'Patch', has been set to 1.000000 by default!"},
        {"0.25", 0.25f, true, nullptr},
        {"2*0.25", 0.5f, true, nullptr},
        {"1:5(2)", 1.0f, true,
         "Duration for event 'Patch' cannot be a time-varying parameter, has been set to 1.000000 secs!"},
        // A placeholder until a trial evaluates it.
        {"[Dur]", 1.0f, false, nullptr},
    };
    for (const Case& c : cases) {
        Dictionary properties;
        if (c.duration)
            properties.setValue("Duration", c.duration);
        // Without this, a warning left by an earlier case would break the cases that expect none.
        log.clear();
        PlainStimulus event(properties, &run);
        EXPECT_TRUE(event.initialised());
        // The first case streams a null pointer here, which GoogleTest prints as "(null)".
        EXPECT_FLOAT_EQ(event.getStimDuration(), c.seconds) << c.duration;
        EXPECT_EQ(event.durationIsSet(), c.isSet) << c.duration;
        EXPECT_EQ(event.canBePrecomputed(), c.isSet) << c.duration;
        EXPECT_FALSE(event.getTimeVaryingParameters().contains("Duration")) << c.duration;
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning)) << c.duration;
        } else {
            EXPECT_FALSE(log.contains("Warning")) << c.duration;
        }
    }
    // The replaced durations are warnings; none of them may put the run in error.
    EXPECT_FALSE(run.IsError());
}

TEST_F(GenericStimulusTest, AnOnsetCountsOnlyInsideATimeline)
{
    // What makes this group a timeline for its children is the ComposeName property set on the
    // next line.
    auto timeline = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Sequence", "Composed Stimuli", false, 4));
    timeline->simpleData()->setProperties(Dictionary{{"ComposeName", "Timeline"}});
    struct Case {
        bool insideTimeline;
        const char* onset;
        const char* mode;
        long type;
        float seconds;
        bool precomputable;
    };
    // The first two rows differ only in the parent: outside a timeline the same "0.3" yields type
    // 0 and an onset of 0. Inside, mode "1" gives type 2 and mode "0" type 1. "[Dur]" keeps its
    // type 1 but reads 0 until evaluated.
    const Case cases[] = {
        {false, "0.3", "1", 0, 0.0f, true},
        {true, "0.3", "1", 2, 0.3f, true},  // ISI
        {true, "0.3", "0", 1, 0.3f, true},  // SOA
        {true, "[Dur]", "0", 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        auto node = leaf();
        if (c.insideTimeline)
            timeline->insertChild(node, 0);
        // The duration is a plain number in each case, so whether the event can be precomputed
        // depends on the onset alone.
        const Dictionary properties{{"Duration", "1"}, {"Onset", c.onset}, {"OnsetMode", c.mode}, {"SOAEvent", "Cue"}};
        PlainStimulus event(properties, &run, node);
        EXPECT_EQ(event.getOnsetType(), c.type) << c.onset << c.insideTimeline;
        EXPECT_FLOAT_EQ(event.getStimOnset(), c.seconds) << c.onset << c.insideTimeline;
        EXPECT_EQ(event.getSoaIsiEvent(), c.insideTimeline ? "Cue" : "") << c.onset;
        EXPECT_EQ(event.canBePrecomputed(), c.precomputable) << c.onset << c.insideTimeline;
    }

    auto node = leaf();
    timeline->insertChild(node, 0);
    // Unlike "[Dur]", which keeps its type, a time-varying onset drops the event back to type 0,
    // as if it had no onset.
    PlainStimulus varying(Dictionary{{"Duration", "1"}, {"Onset", "0:1(1)"}, {"OnsetMode", "0"}}, &run, node);
    EXPECT_EQ(varying.getOnsetType(), 0);
    EXPECT_FLOAT_EQ(varying.getStimOnset(), 0.0f);
    EXPECT_TRUE(log.contains("Onset for event 'Patch' cannot be a time-varying parameter, has been set to 0.!"));
}

TEST_F(GenericStimulusTest, ATerminationDeviceTheRunLacksRefusesTheEvent)
{
    PlainStimulus event(Dictionary{{"Duration", "1"}, {"TerminationDevice", "Gamepad"}}, &run);
    EXPECT_FALSE(event.initialised());
    EXPECT_EQ(event.getFatalError(), 0x801);
    EXPECT_TRUE(run.IsError());
    EXPECT_TRUE(log.contains("Error in event 'Patch': No 'Gamepad' input device has been set up in this experiment!"));

    // Built on the run that the first event has already put in error: that state does not keep a
    // later event from initialising. Without a device key the index stays -1.
    PlainStimulus withoutDevice(Dictionary{{"Duration", "1"}, {"Termination", "Duration"}}, &run);
    EXPECT_TRUE(withoutDevice.initialised());
    EXPECT_EQ(withoutDevice.getControlSettings().ioIndex, -1);
}

TEST_F(GenericStimulusTest, ErrorMessagesByCode)
{
    PlainStimulus event(Dictionary{{"Duration", "1"}}, &run);
    struct Case {
        long code;
        Value info;
        QString explanation;
        const char* message;
    };
    // Unknown codes are printed in decimal: 0x999 is 9*256 + 9*16 + 9 = 2457. An empty info prints
    // as '(null)', and an empty explanation drops the quoted part after "Error". Texts are
    // compared whole, spacing included.
    const Case cases[] = {
        {0x201, {}, {}, "Error in stimulus generation while processing event 'Patch': float representation missing"},
        {0x203, "2*x", "Syntax error",
         "Error 'Syntax error' in stimulus generation while processing event 'Patch': expression evaluation failed "
         "for '2*x'"},
        {0x203, "2*x", {}, "Error in stimulus generation while processing event 'Patch': expression evaluation failed "
                           "for '2*x'"},
        {0x301, "Text", {}, "No entry defined for Text Multimedia"},
        {0x303, "Helvetica 36", {}, "Creation of font 'Helvetica 36' failed for event 'Patch'"},
        {0x305, "a.png", {},
         "Error in Multimedia Image event 'Patch': there is some inconsistency between expected size and actual size "
         "for file 'a.png'"},
        {0x999, {}, {}, "Unknow Error 2457 in event 'Patch':  '(null)'"},
        {0x998, 7, {}, "Unknow Error 2456 in event 'Patch':  '7'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(event.ErrorMsg(c.code, c.info, c.explanation), c.message);
}

TEST_F(GenericStimulusTest, LoggedErrorsKeepTheirCodeAndMarkTheNode)
{
    // Kept in a variable because the mark is read from the node, not from the event.
    auto node = leaf();
    PlainStimulus event(Dictionary{{"Duration", "1"}}, &run, node);
    event.LogError(0x306, "Helvetica");
    EXPECT_EQ(event.getFatalError(), 0x306);
    EXPECT_EQ(validity(node), -3);
    EXPECT_EQ(run.errorCount(), 1);
    EXPECT_TRUE(log.contains("Rendering of text with font 'Helvetica' failed in Multimedia event 'Patch'"));
}

TEST_F(GenericStimulusTest, EndClosesThePendingEntryOnly)
{
    PlainStimulus event(Dictionary{{"Duration", "1"}}, &run);
    TimingResult timing;
    timing.onset = 2.0;
    timing.offset = 2.5;
    timing.RT = 0.4;
    // No entry is open yet, so this call must add nothing to the report.
    event.End(timing);
    EXPECT_TRUE(event.getReport().isEmpty()) << "no presentation was started";

    event.open(Dictionary{{"Selection", "Left"}});
    // Cleared so that the "Report: " line checked below can come only from the next End.
    log.clear();
    event.End(timing);
    ASSERT_EQ(event.getReport().count(), 1);
    // End adds its fields to those given at opening, so "Selection" survives. Duration is offset
    // minus onset, 2.5 - 2.0 = 0.5.
    const Dictionary entry = event.getReport().at(0).toDictionary();
    EXPECT_EQ(entry.stringValue("Kind"), "Visual Stimulus");
    EXPECT_EQ(entry.stringValue("Name"), "Patch");
    EXPECT_EQ(entry.stringValue("Selection"), "Left");
    EXPECT_DOUBLE_EQ(entry.doubleValue("Onset"), 2.0);
    EXPECT_DOUBLE_EQ(entry.doubleValue("Offset"), 2.5);
    EXPECT_DOUBLE_EQ(entry.doubleValue("Duration"), 0.5);
    EXPECT_DOUBLE_EQ(entry.doubleValue("stimulusRT"), 0.4);
    EXPECT_TRUE(entry.contains("EndTime"));
    EXPECT_FALSE(event.getCurrentReport());
    // Without a live events report the entry goes to the application log.
    EXPECT_TRUE(log.contains("Report: "));

    // The first End has closed the entry, so a repeated call must not store it twice.
    event.End(timing);
    EXPECT_EQ(event.getReport().count(), 1);
    event.open(Dictionary());
    EXPECT_EQ(event.addReport(Dictionary()), 1);
}

TEST_F(GenericStimulusTest, PositionsInTheirStereoFormsIn2DAndStereoRuns)
{
    // Marks fields that the reading leaves alone. It must differ from every value the cases can
    // store, or an untouched field would pass for a read one.
    constexpr float kUnread = 99.0f;
    struct Case {
        const char* rendering;
        const char* x;
        long stereoMode;
        float xDegrees;
        float disparity;
        // Whether the Y position is still read after X; in the cases below an error in X leaves Y
        // untouched.
        bool yRead;
        const char* error;
    };
    // L, R and D give modes 1, 2 and 3, and a plain number in a stereo run is mode 3 as well.
    // "D=10" alone puts X at 0. In 2-D, "L=2" and "2;D=10" are refused with an error, yet their
    // mode and values are stored, whereas the pair "L=1;R=2" leaves mode 0.
    const Case cases[] = {
        {"Stereo", "L=2", 1, 2.0f, kUnread, true, nullptr},
        {"Stereo", "R=-1", 2, -1.0f, kUnread, true, nullptr},
        {"Stereo", "D=10", 3, 0.0f, 10.0f, true, nullptr},
        {"Stereo", "2;D=10", 3, 2.0f, 10.0f, true, nullptr},
        {"Stereo", "L=1;R=2", 3, kUnread, kUnread, true, nullptr},  // no pair stores a position
        {"Stereo", "3", 3, 3.0f, kUnread, true, nullptr},
        {"2D", "3", 0, 3.0f, kUnread, true, nullptr},
        {"2D", "L=2", 1, 2.0f, kUnread, false,
         "Error in event 'Patch': Stereo format 'L=2' specified for X Position while experiment rendering mode not "
         "set to 'Stereo'"},
        {"2D", "2;D=10", 3, 2.0f, 10.0f, false, "Stereo format '2;D=10' specified"},
        {"2D", "L=1;R=2", 0, kUnread, kUnread, false, "Stereo format 'L=1;R=2' specified"},
        {"2D", "A=1", 0, kUnread, kUnread, false, "Error in event 'Patch': X Position format 'A=1' is invalid"},
        {"Stereo", "1;2;3", 0, kUnread, kUnread, false, "X Position format '1;2;3' is invalid"},
    };
    for (const Case& c : cases) {
        setRendering(c.rendering);
        PlainStimulus event(Dictionary{{"Duration", "1"}}, &run);
        StimulusPosition position;
        position.PositionXR_DEG = position.PositionYTheta_DEG = position.DisparityPositionXR_ARCMIN = kUnread;
        const Dictionary properties{
            {"PositionXR", c.x}, {"PositionYTheta", "-1"}, {"PositionCoordinates", "Cartesian"}};
        // Comes after the rendering change and the construction of the event, so that the search
        // for "Error" covers the reading of the position alone.
        log.clear();
        initPositionWithStereoSupport(event, properties, position);
        const QString what = QStringLiteral("%1 %2").arg(c.rendering, c.x);
        EXPECT_EQ(position.StereoMode, c.stereoMode) << qPrintable(what);
        EXPECT_FLOAT_EQ(position.PositionXR_DEG, c.xDegrees) << qPrintable(what);
        EXPECT_FLOAT_EQ(position.DisparityPositionXR_ARCMIN, c.disparity) << qPrintable(what);
        EXPECT_FLOAT_EQ(position.PositionYTheta_DEG, c.yRead ? -1.0f : kUnread) << qPrintable(what);
        if (c.error) {
            EXPECT_TRUE(log.contains(c.error)) << qPrintable(what);
            // Y was not read in these cases, so there is no pixel position to compare.
            continue;
        }
        EXPECT_FALSE(log.contains("Error")) << qPrintable(what);
        // The expected pixels come from the stored degrees rather than from the table, and so hold
        // for the stereo pair too, where X still carries the 99 set above.
        EXPECT_FLOAT_EQ(position.PositionX_PIX, DegToPix(position.PositionXR_DEG, thePsychDisplay)) << qPrintable(what);
        EXPECT_FLOAT_EQ(position.PositionY_PIX, DegToPix(-1.0f, thePsychDisplay)) << qPrintable(what);
    }
}

TEST_F(GenericStimulusTest, APolarPositionIsARadiusAndAnAngle)
{
    setRendering("2D");
    PlainStimulus event(Dictionary{{"Duration", "1"}}, &run);
    StimulusPosition position;
    // A radius of -3 at 90 degrees is expected at +3 degrees on the y axis, not at -3. X is
    // compared with a tolerance because the cosine of 90 degrees is not exactly 0 in floating
    // point.
    initPositionWithStereoSupport(
        event, Dictionary{{"PositionXR", "-3"}, {"PositionYTheta", "90"}, {"PositionCoordinates", "Polar"}}, position);
    EXPECT_EQ(position.PositionCoordinates, 2);
    EXPECT_NEAR(position.PositionX_PIX, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(position.PositionY_PIX, DegToPix(3.0f, thePsychDisplay));

    // Another coordinate system is the caller's to handle.
    StimulusPosition mouse;
    // Set beforehand to values that the properties (1 and 1) would not produce, so any write by
    // the call would be noticed.
    mouse.PositionCoordinates = 3;
    mouse.PositionX_PIX = 5.0f;
    initPositionWithStereoSupport(
        event, Dictionary{{"PositionXR", "1"}, {"PositionYTheta", "1"}, {"PositionCoordinates", "Mouse-Driven"}},
        mouse);
    EXPECT_EQ(mouse.PositionCoordinates, 3);
    EXPECT_FLOAT_EQ(mouse.PositionX_PIX, 5.0f);
}

}  // namespace
}  // namespace tp
