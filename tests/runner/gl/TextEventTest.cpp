// Text events on a run's stimulus window under Xvfb, paced by a fixed 60 Hz refresh: entries
// rendered once in pooled fonts, the errors that refuse an event, the drawing records of a
// presentation, a stand-alone presentation read back from the frame buffer with its report entry,
// the demos' instructions without the run's fixation mark over them, late frames, and the textures'
// release.

#include <epoxy/gl.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/X11Input.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/Experiment.h"
#include "runner/multimedia/TextEvent.h"
#include "runner/trial/stimulusTrial.h"
#include "support/app/DemoExperimentSet.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/PacedRunWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {
namespace {

using test::deviceEntry;
using test::experimentNode;
using test::experimentSettings;

// The tests make text events from property dictionaries, compute or run them, and check the
// records, the log, the report entry or the pixels drawn. Most go through make, which returns null
// for a refused event, and need the run's window opened first, because rendering an entry creates
// a texture in it. Tests that look at the screen hang an observer on the frame clock and read the
// frame buffer at a chosen swap. The defaults here describe a centred white entry in a large font,
// so that each test names only what it changes.
Dictionary textEntry(const QString& text, const char* font = "Helvetica 36", const char* x = "0", const char* y = "0")
{
    return Dictionary{{"textName", text},
                      {"TextFont", font},
                      {"TextColor", "1.000000;1.000000;1.000000;1.000000"},
                      {"PositionXR", x},
                      {"PositionYTheta", y}};
}

// The text records of a presentation's record.
const EventItemList<TextItemInfo>& textsOf(const GenericEvent& record)
{
    // The record must hold a text payload, and the reference is good only until the record is
    // freed.
    return *payloadOf<EventItemList<TextItemInfo>>(record);
}

// The brightest red value in a square of the back buffer, centred on a place in window pixels from
// the window's centre.
int brightestAround(const QSize& window, float x, float y, int half)
{
    // The buffer holds four bytes for each pixel: with half = 12 the square is 24 by 24 and takes
    // 2304 bytes. Rows of four-byte pixels need no padding under OpenGL's default packing.
    std::vector<unsigned char> pixels(std::size_t(4 * (2 * half) * (2 * half)));
    // OpenGL counts rows from the bottom, so a positive y lies above the centre. The square must
    // stay inside the window, since pixels read outside it are undefined.
    glReadPixels(window.width() / 2 + int(x) - half, window.height() / 2 + int(y) - half, 2 * half, 2 * half, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    int brightest = 0;
    // Red alone is enough to tell white text from a grey background, so the other three bytes of
    // each pixel are stepped over.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        brightest = std::max(brightest, int(pixels[i]));
    return brightest;
}

// A trigger device that sends the value of its "Data" text.
class EvaluatingController : public test::RecordingDeviceController {
public:
    // The text is evaluated through the run at the moment of the call, so a variable in it takes
    // the value the run holds just then. That lets a test see whether the entry was chosen before
    // the trigger was evaluated.
    std::optional<Dictionary> evaluateData(const Dictionary& settings, RunServices& run, TrialContext* trial,
                                           float duration, EventContext* event) override
    {
        return Dictionary{{"Data", run.evaluateVariableFormat(settings.stringValue("Data"), trial, duration, event)}};
    }
};

class TextEventTest : public test::PacedRunWindow {
protected:
    // The base class sets up first. The trigger device and the device list are then in place
    // before a test calls open().
    void SetUp() override
    {
        test::PacedRunWindow::SetUp();
        app.addDevice("TTL", &trigger);
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)"), deviceEntry("USB", "TTL")});
    }

    // The texts replace any TextList already in the properties. A test passes its own node when it
    // wants to read the node's state after the event has been refused.
    std::unique_ptr<TextEvent> make(const Array& texts, Dictionary properties = Dictionary{{"Duration", "0.25"}},
                                    std::shared_ptr<SimpleTreeNode> node = nullptr)
    {
        properties.setValue("TextList", texts);
        if (!node)
            node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Words", "Multimedia", false, 4));
        EventCreation creation{properties, "Multimedia", "Words", std::nullopt, &run, node, std::nullopt};
        return TextEvent::createEvent(creation);
    }
    // The conversion reads the global display description, so the result depends on the display in
    // force at the time of the call.
    static float pixels(float degrees) { return DegToPix(degrees, thePsychDisplay); }
    // Presents a text whose fourth frame is shown two refreshes late: the warnings it added.
    int presentWithALateFrame()
    {
        auto event = make(Array{textEntry("A")});
        // -1 cannot be mistaken for a number of warnings, so both the tests expecting 0 and those
        // expecting 1 fail if the event was refused.
        if (!event)
            return -1;
        const int warnings = run.warningCount();
        // Swaps are counted on from the clock's present count, so the delay falls in this
        // presentation whatever was shown before it.
        clock.delaySwap(clock.swapCount() + 3, 2);
        log.clear();
        event->Run(run.getDefaultTrial());
        // Only the difference counts, as the run may already hold warnings from its opening.
        return run.warningCount() - warnings;
    }

    EvaluatingController trigger;
    LogCapture log;
};

TEST_F(TextEventTest, ListsThatCannotBeShownAreRefused)
{
    open();
    struct Case {
        Array texts;
        const char* message;
    };
    // The three cases fail at different stages: an empty list, a font that cannot be made, and a
    // text of 256 characters that cannot be rendered. The font error quotes the whole font entry,
    // the rendering error only the family name.
    const Case cases[] = {
        {Array(), "No entry defined for Text Multimedia"},
        {Array{textEntry("A", "NoSuchFontAnywhere 36")},
         "Creation of font 'NoSuchFontAnywhere 36' failed for event 'Words'"},
        {Array{textEntry(QString(256, u'x'), "Helvetica 12")},
         "Rendering of text with font 'Helvetica' failed in Multimedia event 'Words'"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh node, so the state read below was set by this refusal and not by
        // an earlier one.
        auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Words", "Multimedia", false, 4));
        log.clear();
        EXPECT_EQ(make(c.texts, Dictionary{{"Duration", "1"}}, node), nullptr) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
        EXPECT_EQ(node->simpleData()->isValid(), -3) << c.message;
    }
    // Each refusal counts as one error of the run.
    EXPECT_EQ(run.errorCount(), 3);

    // 255 characters is the longest text that is accepted, one fewer than the refused case above.
    auto longest = make(Array{textEntry(QString(255, u'x'), "Helvetica 12")});
    ASSERT_NE(longest, nullptr);
    EXPECT_NE(longest->getTexture(0), 0u);
}

TEST_F(TextEventTest, EntriesShareFontsAndTakeTheTextDefaults)
{
    open();
    // The first two entries share a font entry and the third differs only in size, which is enough
    // to need a font of its own.
    auto event = make(Array{textEntry("A"), textEntry(""), textEntry("C", "Helvetica 24")},
                      Dictionary{{"Duration", "0.25"}, {"PresentationMode", "All Simultaneous"}});
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getFontIndex(0), event->getFontIndex(1));
    EXPECT_NE(event->getFontIndex(0), event->getFontIndex(2));
    EXPECT_EQ(event->getTexts()[1], " ") << "an empty text is a blank";
    EXPECT_NE(event->getTexture(1), 0u);

    // Without a trial the record is still complete, so the event's own defaults can be read from
    // it.
    GenericEvent record = event->ComputeStimulus(nullptr);
    EXPECT_EQ(record.eventype, EventType::Text);
    EXPECT_EQ(record.timing, PayloadTiming::Fixed);
    EXPECT_FLOAT_EQ(record.duration, 0.25f);
    EXPECT_EQ(record.inputevent.terminate, -1) << "the trial's response settings hold";
    const auto& texts = textsOf(record);
    ASSERT_EQ(texts.count(), 3u);
    for (unsigned k = 0; k < 3; ++k) {
        const TextItemInfo& item = texts.items[k];
        EXPECT_EQ(item.text, event->getTexts()[int(k)]) << "list order";
        EXPECT_EQ(item.textureName, event->getTexture(int(k)));
        EXPECT_GT(item.width, 0u);
        // These three values are the defaults for blending and texture mode; the event at the end
        // of this test replaces them through RenderMode and TextureMode.
        EXPECT_EQ(item.bldSrc, 0x302u);
        EXPECT_EQ(item.bldDst, 0x303u);
        EXPECT_EQ(item.texEnv, 0x2100u);
        EXPECT_EQ(item.font, window->getFontAtIndex(unsigned(event->getFontIndex(int(k)))));
        EXPECT_FLOAT_EQ(item.alpha, 1.0f);
        EXPECT_EQ(item.stereo, 0);
    }
    // All entries are shown at once, so none is selected and the report names none. No trigger
    // device is set either, so there is no trigger information.
    EXPECT_FALSE(record.report.contains("Selection"));
    EXPECT_FALSE(record.triggerinfo);
    freeGenEvent(record);

    log.clear();
    event->NSLog();
    // Whole lines are compared. Entries are numbered from 0, so Text #1 is the empty one, and its
    // line ends in two spaces: the separator and the blank that stands for the text.
    for (const char* line : {"\tText Event:", "\t\tText #1:  ", "\t\tText RGBA: [1.0,1.0,1.0,1.0]",
                             "\t\tFont: Helvetica 36.0 (font #0)", "\t\tText Position: [0.0,0.0]"})
        EXPECT_TRUE(log.lines().contains(QString::fromUtf8(line))) << line;

    auto replacing = make(Array{textEntry("A")},
                          Dictionary{{"Duration", "0.25"}, {"RenderMode", "Add"}, {"TextureMode", "GL_REPLACE"}});
    record = replacing->ComputeStimulus(nullptr);
    EXPECT_EQ(textsOf(record).items[0].bldSrc, 1u);
    EXPECT_EQ(textsOf(record).items[0].bldDst, 1u);
    EXPECT_EQ(textsOf(record).items[0].texEnv, 0x1E01u);
    freeGenEvent(record);
}

TEST_F(TextEventTest, RecordsPlaceEntriesAtTheTrialsReferencePoint)
{
    open();
    stimulusTrial trial;
    trial.setRefPoint(QPointF(1.0, -1.0));
    // The height and the opacity change over time while the horizontal place is fixed, so one
    // record shows both forms: a single value and a list with a value per frame. 0.5 s at 60 Hz
    // makes 30 frames.
    auto event = make(Array{textEntry("Up", "Helvetica 36", "2", "0:1(1)")},
                      Dictionary{{"Duration", "0.5"},
                                 {"Alpha", "0:100(100)"},
                                 {"TriggerDevice", "TTL"},
                                 {"TriggerProperties", Dictionary{{"Data", "[SELECTION]"}}}});
    GenericEvent record = event->ComputeStimulus(&trial);
    const TextItemInfo& item = textsOf(record).items[0];
    // The entry's 2 degrees and the reference point's 1 are converted separately and added, and
    // only the sum is rounded to a whole pixel.
    EXPECT_FLOAT_EQ(item.xpos, std::roundf(pixels(2.0f) + pixels(1.0f)));
    EXPECT_TRUE(item.x.empty());
    ASSERT_EQ(item.y.size(), 30u);
    EXPECT_FLOAT_EQ(item.y[0], std::roundf(pixels(-1.0f)));
    // The expected height is built from the event's own sample for the last frame, so this checks
    // the shift by the reference point and the rounding, not the course of the samples.
    EXPECT_FLOAT_EQ(item.y[29], std::roundf(event->getSamples(0).y[29] + pixels(-1.0f)));
    // Opacity varies frame by frame: the records are read over the frames whatever varies.
    EXPECT_EQ(item.nbframes, 30u);
    ASSERT_EQ(item.alphas.size(), 30u);
    EXPECT_FLOAT_EQ(item.alphas[0], 0.0f);
    // The opacity climbs by 100 percent per second. Frame 29 is shown at 29/60 s, which gives
    // about 0.483.
    EXPECT_NEAR(item.alphas[29], 29.0f / 60.0f, 1e-4f);
    // The single opacity value holds that of the first frame, 0.
    EXPECT_FLOAT_EQ(item.alpha, 0.0f);
    EXPECT_EQ(record.report.value("Selection"), Value("Up"));
    EXPECT_EQ(run.getSelection(), Value("Up"));
    // The trigger is evaluated once the entry is chosen.
    ASSERT_TRUE(record.triggerinfo);
    EXPECT_EQ(record.triggerinfo->value("Data"), Value("Up"));
    EXPECT_EQ(record.triggerinfo->stringValue("Device"), "TTL");
    freeGenEvent(record);

    // The same trial is used, with its reference point still at (1, -1), so an entry that followed
    // it would land at 3 degrees instead of 2.
    auto fixation = make(Array{textEntry("+", "Helvetica 36", "2", "0")},
                         Dictionary{{"Duration", "0.5"}, {"KeepAsFixation", "YES"}});
    record = fixation->ComputeStimulus(&trial);
    EXPECT_FLOAT_EQ(textsOf(record).items[0].xpos, std::roundf(pixels(2.0f))) << "a fixation mark stays put";
    EXPECT_FLOAT_EQ(textsOf(record).items[0].ypos, 0.0f);
    EXPECT_TRUE(record.fixation);
    freeGenEvent(record);
}

TEST_F(TextEventTest, AStandAlonePresentationDrawsTheTextAndReportsIt)
{
    open();
    // Reading the frame buffer counts device pixels, so the window's size is scaled by its pixel
    // ratio.
    const QSize size = window->size() * window->devicePixelRatio();
    const float left = -pixels(2.0f);
    const float right = pixels(2.0f);
    // Both entries have the same text and differ only in place, so the side that lights up tells
    // which one was drawn.
    auto event = make(Array{textEntry("HH", "Helvetica 36", "-2"), textEntry("HH", "Helvetica 36", "2")},
                      Dictionary{{"Duration", "0.25"}, {"PresentationMode", "Sequential"}});
    ASSERT_NE(event, nullptr);
    // If the observer never fired, atLeft would stay at -1 and fail its check, so the upper limits
    // on the other two cannot pass unnoticed.
    int atLeft = -1, atRight = -1, between = -1;
    const int firstSwap = clock.swapCount();
    clock.setSwapObserver([&](int swap) {
        // 0.25 s at 60 Hz is 15 frames, so the fifth swap after the start falls well inside the
        // presentation.
        if (swap != firstSwap + 5)
            return;
        atLeft = brightestAround(size, left, 0.0f, 12);
        atRight = brightestAround(size, right, 0.0f, 12);
        // A place 4 degrees above the centre, midway between the two entries, stands for the bare
        // background.
        between = brightestAround(size, 0.0f, pixels(4.0f), 12);
    });
    event->Run(run.getDefaultTrial());
    EXPECT_GT(atLeft, 200) << "white text on the grey background";
    EXPECT_LT(atRight, 140) << "only the selected entry is drawn";
    EXPECT_LT(between, 140);

    ASSERT_EQ(event->getReport().count(), 1);
    const Dictionary entry = event->getReport().at(0).toDictionary();
    EXPECT_EQ(entry.stringValue("Kind"), "Multimedia");
    EXPECT_EQ(entry.stringValue("Name"), "Words");
    EXPECT_EQ(entry.stringValue("Selection"), "HH");
    const double duration = entry.doubleValue("Duration");
    EXPECT_NEAR(duration * 60.0, std::round(duration * 60.0), 1e-6) << "whole frames";
    // The tolerance of one and a half frames admits 14, 15 or 16 frames.
    EXPECT_NEAR(duration, 0.25, 1.5 / 60.0);
    EXPECT_DOUBLE_EQ(entry.doubleValue("Offset"), entry.doubleValue("Onset") + duration);
    for (const char* key : {"Onset", "stimulusRT", "StartTime", "EndTime", "Prefly"})
        EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_FALSE(run.IsError());

    // The next presentation shows the next entry.
    const int nextSwap = clock.swapCount();
    clock.setSwapObserver([&](int swap) {
        if (swap == nextSwap + 5)
            atRight = brightestAround(size, right, 0.0f, 12);
    });
    event->Run(run.getDefaultTrial());
    EXPECT_GT(atRight, 200);
}

// The pixels of the window's frame buffer of a colour, red, unlike white text on grey.
int redPixels(const QSize& window)
{
    std::vector<unsigned char> pixels(std::size_t(4 * window.width() * window.height()));
    glReadPixels(0, 0, window.width(), window.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int red = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        red += pixels[i] > 200 && pixels[i + 1] < 80 && pixels[i + 2] < 80 ? 1 : 0;
    return red;
}

// The run draws its fixation mark (red here) over every presentation whose events do not remove it:
// the demos' instructions remove it, so no word of theirs is hidden.
TEST_F(TextEventTest, TheDemosInstructionsShowNoFixationMarkOverTheirText)
{
    // The colour is set before open(), as the run takes its settings when it is opened.
    settings.setValue("FixationColor", "1.000000;0.000000;0.000000;1.000000");
    open();
    const QSize size = window->size() * window->devicePixelRatio();
    const Dictionary demo = demos::demoExperiments().at(0).toDictionary();
    Dictionary instructions = demo.arrayValue("Entries").at(0).toDictionary().dictionaryValue("Properties");
    // Everything below assumes that the first entry of the first demo is a text; if the demos are
    // reordered, this stops the test at once.
    ASSERT_EQ(instructions.stringValue("MultimediaName"), "Text");
    // The edits below are made on a deep copy, not on the dictionary taken from the demo set.
    instructions = instructions.deepMutableCopy();
    // The shortened presentation still has 15 frames, enough to reach the fifth swap.
    instructions.setValue("Duration", "0.25");

    // Presents the instructions once and returns the count of red pixels in the middle of it. The
    // result is -1 if the event was refused or the swap never came, which fails both checks below.
    // A plain EXPECT with an early return is used because gtest's ASSERT cannot leave a function
    // that returns a value.
    const auto redShown = [&](const Dictionary& properties) {
        auto event = make(properties.arrayValue("TextList"), properties);
        EXPECT_NE(event, nullptr);
        if (!event)
            return -1;
        int red = -1;
        const int firstSwap = clock.swapCount();
        clock.setSwapObserver([&](int swap) {
            if (swap == firstSwap + 5)
                red = redPixels(size);
        });
        event->Run(run.getDefaultTrial());
        // The observer refers to local variables of this call, so it is taken off before they go
        // out of scope.
        clock.setSwapObserver(nullptr);
        return red;
    };
    EXPECT_EQ(redShown(instructions), 0);
    // The second presentation is the control: with the property gone the mark must appear, which
    // shows that the count of 0 above comes from the property and not from a mark that could never
    // be seen.
    instructions.remove("RemoveStandardFixation");
    EXPECT_GT(redShown(instructions), 10) << "without it, the mark is drawn over the text";
    EXPECT_FALSE(run.IsError());
}

TEST_F(TextEventTest, LateFramesAreNotWarnedOfInAWindow)
{
    open();
    EXPECT_EQ(presentWithALateFrame(), 0);
    EXPECT_FALSE(log.contains("missed frames"));
}

TEST_F(TextEventTest, LateFramesAreWarnedOfInAFullScreenRun)
{
    open(true);
    // The delay of two refreshes gives one warning for the whole presentation, not one per missed
    // refresh.
    EXPECT_EQ(presentWithALateFrame(), 1);
    EXPECT_TRUE(log.contains("missed frames occurred while running event 'Words'"));
}

TEST_F(TextEventTest, ARunThatShowsNoFrameGivesNoFrameFiguresNotEvenTheLastRuns)
{
    open(true);
    // The late frame gives this run figures of its own, which the second run could wrongly repeat.
    ASSERT_EQ(presentWithALateFrame(), 1);
    log.clear();
    run.restoreDisplay(true);
    EXPECT_TRUE(log.contains("Missed frames: ")) << "the run's own figures";

    // The next run asks for a mode this screen does not have: its window never opens.
    settings.setValue("DisplayWidth", "1366");
    settings.setValue("DisplayHeight", "768");
    // The first run's figures have just been logged, so they are cleared before looking for any
    // from the second.
    log.clear();
    constexpr int kDisplayModeNotValid = 6;
    EXPECT_EQ(run.initExperiment(experimentNode(settings), true), kDisplayModeNotValid);
    EXPECT_TRUE(log.contains("Requested display mode not valid"));
    // The whole log is printed on failure, to show which figures came through and from where.
    EXPECT_FALSE(log.contains("Missed frames")) << log.lines().join('\n').toStdString();
    EXPECT_FALSE(log.contains("Frame duration")) << log.lines().join('\n').toStdString();
    EXPECT_FALSE(log.contains("Frames duration")) << log.lines().join('\n').toStdString();
}

TEST_F(TextEventTest, TexturesGoWithTheEvent)
{
    open();
    auto event = make(Array{textEntry("A"), textEntry("B")});
    // The names are kept because the event is gone when they are checked.
    const GLuint first = event->getTexture(0);
    const GLuint second = event->getTexture(1);
    ASSERT_TRUE(glIsTexture(first));
    event.reset();
    // glIsTexture answers for the current context, so the window's context is made current before
    // asking.
    ASSERT_TRUE(window->makeCurrent());
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_FALSE(glIsTexture(second));

    // An event that outlives its run's window lets go of nothing that is gone.
    auto late = make(Array{textEntry("C")});
    // The window is closed before the event is destroyed, the reverse of the usual order, so the
    // event's destructor has to cope with a run that no longer has a window.
    run.restoreDisplay(false);
    late.reset();
    EXPECT_EQ(run.getGLWindow(), nullptr);
}

}  // namespace
}  // namespace tp
