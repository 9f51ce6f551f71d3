// The plate event: a new plate at every presentation with the figure recorded as the selection, its
// drawing record, sizes and variations that change from trial to trial, tiny plates, an image
// figure that cannot be loaded, a plate whose colour varies within the presentation, its log
// lines, and its creation by the factory among visual and miscellaneous stimuli.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/experiment/Experiment.h"
#include "runner/startup/EventCreators.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/plates/IshiharaEvent_p.h"
#include "stimuli/plates/PlateKinds.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

namespace tp {
namespace {

// The components are text, so a caller can pass an expression such as "0:1(1)" where a plain
// number would otherwise stand.
Dictionary colour(const char* space, const char* v1, const char* v2, const char* v3)
{
    return Dictionary{{"Name", space}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}};
}

// A light/dark luminance plate of single digits, red on green.
Dictionary plateProperties()
{
    // Returned by value, so a test can alter its own dictionary without touching the next one. The
    // two sizes, the two variations and the two luminances all differ from each other, so a
    // swapped pair shows up in the checks.
    return Dictionary{{"VisualName", "Ishihara"},
                      {"Duration", "0.5"},
                      {"PositionXR", "0"},
                      {"PositionYTheta", "0"},
                      {"PositionCoordinates", "Cartesian"},
                      {"ContrastLuminanceType", "Light Luminance"},
                      {"LightLuminance", "20"},
                      {"DarkLuminance", "30"},
                      {"LightLuminanceColorSpace", colour("RGB", "1", "0", "0")},
                      {"DarkLuminanceColorSpace", colour("RGB", "0", "1", "0")},
                      {"GroundSize", "6"},
                      {"TargetSize", "4"},
                      {"GroundVar", "10"},
                      {"TargetVar", "20"},
                      {"Target", "Single Digit"},
                      {"Background", "Disk"},
                      {"TargetFont", "Helvetica 36"}};
}

// Converts through the global thePsychDisplay, so expected pixel values follow the display in
// force at the time of the call and are not written as fixed numbers.
float pixels(float degrees)
{
    return DegToPix(degrees, thePsychDisplay);
}

class IshiharaEventTest : public ::testing::Test {
protected:
    // Lays the changes over the default plate key by key: a key named in both takes the changed
    // value, a new key is added, and the rest keep their defaults. With no argument the default
    // plate is built.
    std::unique_ptr<IshiharaEvent> make(const Dictionary& changes = {})
    {
        Dictionary properties = plateProperties();
        for (const QString& key : changes.keys())
            properties.setValue(key, changes.value(key));
        // The event is tied to the fixture's run. That is how the tests feed it variables and read
        // back its selection, warnings and errors.
        EventCreation creation{properties, "Visual Stimulus", "Plate", std::nullopt, &run, nullptr, std::nullopt};
        return IshiharaEvent::createEvent(creation);
    }

    // Starts the event into a fresh trial and answers the trial's copy of its record.
    const GenericEvent& present(IshiharaEvent& event)
    {
        // The list is reset to one slot before Start, and that slot is the one read back as index
        // 0. The returned reference points into the fixture's trial, so use it before the next
        // call resets the list.
        trial.setOnset(0.0f);
        trial.ResetGenEventsList(1);
        event.Start(&trial);
        return *trial.getGenEventAtIndex(0);
    }
    static const IshiharaPlateInfo& plateOf(const GenericEvent& record)
    {
        // The payload pointer is dereferenced without a check, so this suits only records that
        // hold a finished plate. A plate that varies in time has a TimeVaryingTexture payload and
        // must be read through payloadOf directly.
        return *payloadOf<IshiharaPlateInfo>(record);
    }

    // Members are constructed in this order and destroyed in reverse. The display and the log
    // capture therefore exist before the run and the trial, and outlast them.
    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    stimulusTrial trial;
};

TEST_F(IshiharaEventTest, EveryPresentationDrawsANewPlateAndRecordsItsFigure)
{
    auto event = make();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->getEventType(), EventType::Plate);
    EXPECT_EQ(event->getNbEvents(nullptr), 1);
    std::vector<Disk> previous;
    QSet<QString> figures;
    // Twelve rounds give the figure enough chances to change for the check on the number of
    // distinct figures after the loop. A single repeat between two neighbouring plates is allowed.
    for (int presentation = 0; presentation < 12; ++presentation) {
        const GenericEvent& record = present(*event);
        EXPECT_EQ(record.eventype, EventType::Plate);
        EXPECT_EQ(record.timing, PayloadTiming::Fixed);
        EXPECT_EQ(record.status, 0xFF);
        const IshiharaPlateInfo& plate = plateOf(record);
        // Fatal on purpose: front() is called on the disks below, which needs a list that is not
        // empty.
        ASSERT_GT(plate.nbDisks(), 500u);
        EXPECT_GT(std::count_if(plate.disks.begin(), plate.disks.end(), [](const Disk& d) { return d.target; }), 10);
        if (!previous.empty()) {
            // Folds both coordinates of the first disk into one number, so a change in either one
            // shows. For example (3, 2) gives 2003 and (2, 3) gives 3002.
            EXPECT_NE(plate.disks.front().x + 1000.0f * plate.disks.front().y,
                      previous.front().x + 1000.0f * previous.front().y)
                << "a new layout";
        }
        // A copy of the disks, because the next call of present() resets the list that holds this
        // record.
        previous = plate.disks;

        const std::optional<Dictionary>& entry = event->getCurrentReport();
        ASSERT_TRUE(entry);
        const QString figure = entry->stringValue("Selection");
        EXPECT_EQ(figure.size(), 1);
        // The same figure has to reach two places: the event's own report and the run's current
        // selection.
        EXPECT_EQ(run.getSelection().toString(), figure);
        figures.insert(figure);
        for (const char* key : {"GroundSize", "TargetSize", "GroundVar", "TargetVar", "StimDuration"})
            EXPECT_TRUE(entry->contains(key)) << key;
    }
    EXPECT_GT(figures.size(), 1) << "the figure is drawn anew too";
    // A plate is handed on as a list of disks, so the event offers no image and its texture width
    // stays zero.
    EXPECT_EQ(event->getImageInfoAtFrame(0).image, nullptr);
    EXPECT_EQ(event->getTextureWidth(), 0u);
    EXPECT_FALSE(run.IsError());
}

TEST_F(IshiharaEventTest, TheRecordCarriesThePlateWithItsColoursPlaceAndSettings)
{
    // Set before the event starts, since the expected position includes this offset. It is in
    // degrees, like the position properties.
    trial.setRefPoint(QPointF(1.0, -0.5));
    auto event = make(Dictionary{{"PositionXR", "2.3"},
                                 {"PositionYTheta", "1.1"},
                                 {"Alpha", "50"},
                                 {"TextureOrientation", "30"},
                                 {"ClearScreen", "YES"},
                                 {"ClearColor", "0.100000;0.200000;0.300000;1.000000"}});
    const IshiharaPlateInfo& plate = plateOf(present(*event));
    // Both parts are converted to pixels first and only their sum is rounded. Rounding each part
    // separately could differ by a pixel: 10.4 + 5.4 rounds to 16, but 10 + 5 is 15.
    EXPECT_FLOAT_EQ(plate.x, std::round(pixels(2.3f) + pixels(1.0f)));
    EXPECT_FLOAT_EQ(plate.y, std::round(pixels(1.1f) + pixels(-0.5f)));
    EXPECT_EQ(plate.lightingMode, 2);
    // The property is a percentage and the record holds a fraction, so 50 becomes 0.5.
    EXPECT_FLOAT_EQ(plate.alpha, 0.5f);
    EXPECT_FLOAT_EQ(plate.orientation, 30.0f);
    // Stops the test before the optional is dereferenced. Index 2 picks the third number of the
    // semicolon-separated text, 0.3.
    ASSERT_TRUE(plate.clearColor);
    EXPECT_FLOAT_EQ((*plate.clearColor)[2], 0.3f);
    for (int k = 0; k < 3; ++k) {
        // Exact equality is intended here: the record has to carry the very floats the event
        // computed, not recomputed ones.
        EXPECT_EQ(plate.rgb1[std::size_t(k)], event->getCCSrgb()[k]);
        EXPECT_EQ(plate.rgb2[std::size_t(k)], event->getCCSrgb2()[k]);
    }
    // These bounds tie the order of the pair to the properties: the light colour, pure red, comes
    // first and the dark one, pure green, second. Swapped colours would pass the loop above but
    // fail here.
    EXPECT_GT(plate.rgb1[0], 0.1f);
    EXPECT_EQ(plate.rgb1[1], 0.0f);
    EXPECT_GT(plate.rgb2[1], 0.1f);
    EXPECT_FLOAT_EQ(plate.targetVar, 20.0f);
    EXPECT_FLOAT_EQ(plate.groundVar, 10.0f);
    // The disks lie within the plate of 6 degrees, rounded to whole pixels.
    const float half = std::round(pixels(6.0f)) / 2.0f;
    // Distance from the centre plus radius is the farthest point of a disk: one at (30, 40) with
    // radius 5 reaches 55 pixels. Disk coordinates are relative to the plate's centre, so the
    // plate's own x and y play no part. The small margin absorbs float rounding.
    for (const Disk& disk : plate.disks)
        EXPECT_LE(std::hypot(disk.x, disk.y) + disk.radius, half + 1e-3f);
}

TEST_F(IshiharaEventTest, PerTrialSizesAndVariationsTakeEachTrialsValueAlsoOnTheirOwn)
{
    run.setVariableWithFloatValue("[Ground]", 4.0f);
    run.setVariableWithFloatValue("[Var]", 0.0f);
    auto event = make(Dictionary{{"GroundSize", "[Ground]"}, {"GroundVar", "[Var]"}, {"Target", "Landolt-C"}});
    // On the first pass the ground size keeps the 4 it had at creation while the variation goes
    // from 0 to 4, so a variation that changes alone must be noticed too. On the second pass both
    // change to 8.
    for (float ground : {4.0f, 8.0f}) {
        run.setVariableWithFloatValue("[Ground]", ground);
        run.setVariableWithFloatValue("[Var]", ground);
        const IshiharaPlateInfo& plate = plateOf(present(*event));
        EXPECT_DOUBLE_EQ(event->getCurrentReport()->doubleValue("GroundSize"), ground);
        // The event reports the unrounded size, whereas the layout of the disks is bounded by the
        // rounded one further down.
        EXPECT_FLOAT_EQ(event->getGroundSizePixels(), pixels(ground));
        float extent = 0.0f;
        for (const Disk& disk : plate.disks)
            extent = std::max(extent, std::hypot(disk.x, disk.y) + disk.radius);
        // The reach is compared with the diameter, so 0.5 is the full radius. For a diameter of
        // 100 pixels the outermost disk edge must lie between 40 and 50. Disks still laid out for
        // 4 degrees would reach only about a quarter of the 8-degree diameter and fail.
        EXPECT_GT(extent, 0.4f * pixels(ground)) << ground;
        EXPECT_LE(extent, 0.5f * std::round(pixels(ground)) + 1e-3f) << ground;
        EXPECT_FLOAT_EQ(plate.groundVar, ground);
    }
    EXPECT_TRUE(event->getCurrentReport()->value("Selection").isNull()) << "an optotype names no figure";
}

TEST_F(IshiharaEventTest, TinyPlatesShowNoDiskAndStillRecordTheirFigure)
{
    // Zero, a tiny fraction of a degree and a negative size all have to end in an empty plate, not
    // in an error.
    for (const char* ground : {"0", "0.02", "-1"}) {
        auto event = make(Dictionary{{"GroundSize", ground}, {"TargetSize", "0"}});
        const GenericEvent& record = present(*event);
        EXPECT_EQ(plateOf(record).nbDisks(), 0u) << ground;
        // The figure is chosen even when there is no disk to show it, so the trial's record stays
        // complete.
        EXPECT_EQ(event->getCurrentReport()->stringValue("Selection").size(), 1) << ground;
    }
    EXPECT_FALSE(run.IsError());
}

TEST_F(IshiharaEventTest, AnImageFigureThatCannotBeLoadedIsAnError)
{
    // The folder starts empty, so the path below names a file that does not exist. It is removed
    // with its contents when the test ends.
    QTemporaryDir folder;
    auto event = make(Dictionary{{"Target", "Image"},
                                 {"ImagePath", folder.filePath("missing.png")},
                                 {"ImageName", "missing.png"}});
    // A failed load still yields an event. The failure is told through its fatal error, the log
    // and the run's error state, not through a null pointer.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->getFatalError(), 0x302);
    EXPECT_TRUE(log.contains("Resource file 'missing.png' for Multimedia event 'Plate' is missing"));
    EXPECT_TRUE(run.IsError());

    // A readable one is the figure.
    QImage picture(40, 20, QImage::Format_RGB32);
    // A QImage built from a size has uninitialised pixels, so it is filled before it is saved.
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(folder.filePath("figure.png")));
    // A second run is needed because the first one is already in error from the missing file.
    // make() is tied to the fixture's run, so the creation is put together by hand here.
    Experiment other;
    Dictionary readable = plateProperties();
    readable.setValue("Target", "Image");
    readable.setValue("ImagePath", folder.filePath("figure.png"));
    EventCreation creation{readable, "Visual Stimulus", "Plate", std::nullopt, &other, nullptr, std::nullopt};
    auto loaded = IshiharaEvent::createEvent(creation);
    EXPECT_EQ(loaded->getFatalError(), 0);
    EXPECT_EQ(loaded->getTargetKind(), PlateTarget::Image);
    const IshiharaPlateInfo& plate = plateOf(present(*loaded));
    EXPECT_GT(std::count_if(plate.disks.begin(), plate.disks.end(), [](const Disk& d) { return d.target; }), 3);
}

TEST_F(IshiharaEventTest, APlateWhoseColourVariesWithinThePresentationIsWarnedOfOnce)
{
    auto event = make(Dictionary{{"LightLuminanceColorSpace", colour("RGB", "1", "0:1(1)", "0")}});
    // Half a second gives 30 frames, which corresponds to 60 frames a second on the test display.
    EXPECT_EQ(event->getNbFrames(), 30u);
    // The count is taken after creation, so warnings raised while the event was made do not enter
    // the difference. Two presentations must then add exactly one.
    const int warnings = run.warningCount();
    for (int presentation = 0; presentation < 2; ++presentation) {
        const GenericEvent& record = present(*event);
        EXPECT_EQ(record.timing, PayloadTiming::TimeVarying);
        const auto& frames = *payloadOf<TimeVaryingTexture>(record);
        EXPECT_EQ(frames.stimulustype, EventType::Plate);
        // Three colour components for each of the 30 frames.
        EXPECT_EQ(frames.rgb.size(), 90u);
    }
    EXPECT_EQ(run.warningCount() - warnings, 1);
    EXPECT_TRUE(log.contains("Warning in event 'Plate': a plate whose color or position varies during its "
                             "presentation cannot be drawn"));
    EXPECT_FALSE(run.IsError());
}

TEST_F(IshiharaEventTest, ItsLogDescribesThePlate)
{
    // Polar coordinates make the log name the position r and theta, so the same two properties are
    // read as 2 degrees out at an angle of 90.
    auto event = make(Dictionary{{"PositionCoordinates", "Polar"}, {"PositionXR", "2"}, {"PositionYTheta", "90"}});
    // Emptied so that lines written during creation cannot satisfy the checks on NSLog.
    log.clear();
    event->NSLog();
    for (const char* line : {"\tIshihara Stimulus Event:", "\t\tTarget Variation: 20.000000 %",
                             "\t\tSize: 0 x 0 pixels", "\t\tr: 2.0 deg", "\t\ttheta: 90.0 deg",
                             "\t\tLuminance-defined with 2 chromatic axes",
                             "\t\t'Light' Color Space: RGB with Tri-Stimulus Values [1.00,0.00,0.00]",
                             "\t\twith Luminance: 20.0 %", "\t\twith Luminance: 30.0 %",
                             "\t\tDuration: 0.500000 seconds"})
        EXPECT_TRUE(log.lines().contains(QString::fromUtf8(line))) << line;
    // The pixel figure depends on the display, so this line is built from pixels() and is kept out
    // of the list of fixed texts.
    EXPECT_TRUE(log.contains(QString::asprintf("\t\tGround Diameter: 6.000000 deg, %f pixels", double(pixels(6.0f)))));
}

TEST_F(IshiharaEventTest, TheFactoryBuildsPlatesAmongVisualAndMiscellaneousStimuli)
{
    // Declared ahead of startUpStimuli, so its scope encloses that call and the building of the
    // events.
    test::ScopedEventCreators restoreCreators;
    startUpStimuli();
    Dictionary misc = plateProperties();
    // The miscellaneous copy is named by MiscName alone. With VisualName left in, the test could
    // not tell which of the two keys led to the plate.
    misc.remove("VisualName");
    misc.setValue("MiscName", "Ishihara");
    const auto root = test::treeNode("Experiment", "Exp", {},
                                     {test::treeNode("Visual Stimulus", "Visual plate", plateProperties()),
                                      test::treeNode("Misc Stimulus", "Misc plate", misc)});
    const std::optional<EventList> events = run.processGroupEvent(root);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 2u);
    for (const auto& event : *events) {
        EXPECT_EQ(event->getEventType(), EventType::Plate);
        // The cast checks the concrete class, which the reported event type alone does not
        // establish.
        EXPECT_NE(dynamic_cast<IshiharaEvent*>(event.get()), nullptr);
    }
    EXPECT_FALSE(run.IsError());
}

}  // namespace
}  // namespace tp
