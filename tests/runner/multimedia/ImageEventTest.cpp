// Image lists read without a window: folders expanded in name order, pictures read, made grey and
// normalised, their drawn sizes, the errors that refuse a list, and the records of a presentation
// (RSVP timing, the contrast of each trial). Textures and what is drawn are tested under Xvfb.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/multimedia/ImageEvent.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/RunDisplay.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

// A picture of two grey levels: the left half dark, the right half light.
QImage twoLevels(int width, int height, int dark, int light)
{
    // QImage leaves the pixels of a new image uninitialised, so the loops must set each one.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division puts the middle column of an odd width in the light half: width 5
            // gives two dark columns and three light ones. The even widths used here split
            // equally, so width 8 has columns 0 to 3 dark.
            const int level = x < width / 2 ? dark : light;
            image.setPixel(x, y, qRgb(level, level, level));
        }
    return image;
}

// Builds one entry of an image list. The name is the last part of the path, so the same helper
// serves folders too: a path ending in "few" gives the name "few".
Dictionary fileEntry(const QString& path, Dictionary more = {})
{
    // A Dictionary shares its contents when it is passed on, and building an event writes into its
    // entries. Copying first keeps the caller's table of cases unchanged.
    Dictionary entry = more.shallowCopy();
    entry.setValue("ImageName", QFileInfo(path).fileName());
    entry.setValue("ImagePath", path);
    // Positions are filled in only where the caller gave none, so a case can set PositionXR alone
    // and leave the other coordinate at "0".
    for (const char* key : {"PositionXR", "PositionYTheta"})
        if (!entry.contains(key))
            entry.setValue(key, "0");
    return entry;
}

// The payload is dereferenced without a check, so the record must hold an image list. The
// reference points into the record: read it before the record goes to freeGenEvent.
const EventItemList<TextureStimulus>& imagesOf(const GenericEvent& record)
{
    return *payloadOf<EventItemList<TextureStimulus>>(record);
}

class ImageEventTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with an experiment
    // that has no display settings.
    void SetUp() override { ASSERT_EQ(run.setDisplaySettings(test::experimentNode(test::experimentSettings())), 0); }

    // Writes a picture into the temporary home and answers its path.
    QString picture(const QString& name, const QImage& image = twoLevels(8, 6, 60, 180))
    {
        const QString path = home.file(name);
        // QImage::save does not create folders, and names such as "pictures/sub/f.png" need theirs
        // to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The format is taken from the suffix in upper case, so "b.png" is written as PNG and
        // "d.JPG" as JPG. A failed save is reported with the file's name but does not stop the
        // test.
        EXPECT_TRUE(image.save(path, QFileInfo(name).suffix().toLatin1().toUpper().constData())) << name.toStdString();
        return path;
    }

    // Builds the event through the factory, as a run would. A refused list comes back as null, so
    // callers check the pointer before they use it.
    std::unique_ptr<ImageEvent> make(const Array& list, Dictionary properties = Dictionary{{"Duration", "0.5"}})
    {
        properties.setValue("ImageList", list);
        // Each call gets a new node, held by the fixture, so that a test can still read the node's
        // validity after the creation was refused and there is no event to ask.
        node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Pictures", "Multimedia", false, 4));
        EventCreation creation{properties, "Multimedia", "Pictures", std::nullopt, &run, node, std::nullopt};
        return ImageEvent::createEvent(creation);
    }
    // The conversion reads the global display, so expected positions are computed with the same
    // geometry as the event's own and hold whatever the test display's resolution is.
    static float pixels(float degrees) { return DegToPix(degrees, thePsychDisplay); }

    test::TemporaryHome home;
    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    std::shared_ptr<SimpleTreeNode> node;
};

// The expected list also shows what is left out: "d.JPG" for its upper-case extension, "e.bmp" for
// its type and "sub/f.png" because subfolders are not entered.
TEST_F(ImageEventTest, AFolderGivesItsPicturesInNameOrderWithTheirExactExtensions)
{
    // The files are written out of name order, b before a, so a listing in order of creation would
    // not pass.
    for (const char* name : {"pictures/b.png", "pictures/a.png", "pictures/c.jpeg", "pictures/d.JPG",
                             "pictures/e.bmp", "pictures/sub/f.png"})
        picture(QString::fromLatin1(name));
    // The link has a tiff extension but leads to PNG data. It is chosen by its own name, sorts
    // between "a" and "b", and must still load.
    QFile::link(home.file("pictures/a.png"), home.file("pictures/ab.tiff"));
    const Dictionary folder{{"ImageType", "Folder"}, {"ImageName", "pictures"}, {"ImagePath", home.file("pictures")},
                            {"PositionXR", "1"},     {"PositionYTheta", "0"}};
    auto event = make(Array{folder}, Dictionary{{"Duration", "0.5"}, {"PresentationMode", "Sequential"}});
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getImageNames(), (QStringList{"a", "ab", "b", "c"})) << "links are read through";
    EXPECT_EQ(event->getNbEntries(), 4);
    // Without a trial there is no reference point to add, so the position checked below comes from
    // the folder entry alone.
    GenericEvent record = event->ComputeStimulus(nullptr);
    EXPECT_EQ(record.report.value("Selection"), Value("a"));
    EXPECT_FLOAT_EQ(imagesOf(record).items[0].xpos, std::roundf(pixels(1.0f))) << "each copy keeps the folder's place";
    // A record taken straight from ComputeStimulus belongs to the caller, who has to free it. In
    // the RSVP test below the record stays in the trial's list instead.
    freeGenEvent(record);

    // The small case: only a.png qualifies.
    for (const char* name : {"few/a.png", "few/b.JPG", "few/c.bmp"})
        picture(QString::fromLatin1(name));
    auto few = make(Array{fileEntry(home.file("few"), Dictionary{{"ImageType", "Folder"}})});
    ASSERT_NE(few, nullptr);
    EXPECT_EQ(few->getImageNames(), QStringList{"a"});
}

// Compares the drawn size with the scaling of the entry: none keeps the 8 x 6 of the file, "Deg"
// converts degrees through the display, and "Pix" or no unit at all takes the numbers as pixels.
TEST_F(ImageEventTest, DrawnSizesFollowTheScalingUnits)
{
    const QString path = picture("size.png", twoLevels(8, 6, 0, 255));
    struct Case {
        Dictionary scaling;
        float width, height;
    };
    const Case cases[] = {
        {Dictionary{}, 8.0f, 6.0f},
        {Dictionary{{"UnitScaling", "Deg"}, {"WidthScaling", "2"}, {"HeightScaling", "1"}}, pixels(2.0f), pixels(1.0f)},
        {Dictionary{{"UnitScaling", "Pix"}, {"WidthScaling", "2"}, {"HeightScaling", "1"}}, 2.0f, 1.0f},
        {Dictionary{{"WidthScaling", "2"}, {"HeightScaling", "1"}}, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.scaling).toStdString());
        // The entry is kept in a variable because the event writes the missing scaling back into
        // it. Only the first case, which starts without a scaling, really exercises the check on
        // WidthScaling at the end of the loop.
        const Dictionary entry = fileEntry(path, c.scaling);
        auto event = make(Array{entry});
        ASSERT_NE(event, nullptr);
        EXPECT_FLOAT_EQ(event->getDrawnWidth(0), c.width);
        EXPECT_FLOAT_EQ(event->getDrawnHeight(0), c.height);
        EXPECT_TRUE(entry.contains("WidthScaling")) << "a missing scaling is written as the picture's size";
    }
    // Folder pictures keep their own size when the folder's scaling is 0.
    picture("sized/one.png", twoLevels(10, 4, 0, 255));
    // One zero is enough to drop the whole scaling: the height of 3 degrees is ignored along with
    // the width of 0, and the picture keeps its 10 x 4 pixels.
    auto folder = make(Array{fileEntry(home.file("sized"), Dictionary{{"ImageType", "Folder"},
                                                                      {"UnitScaling", "Deg"},
                                                                      {"WidthScaling", "0"},
                                                                      {"HeightScaling", "3"}})});
    ASSERT_NE(folder, nullptr);
    EXPECT_FLOAT_EQ(folder->getDrawnWidth(0), 10.0f);
    EXPECT_FLOAT_EQ(folder->getDrawnHeight(0), 4.0f);
}

// Each refusal leaves three traces: a null event, a message in the log and a node marked -3. The
// message names the file and the event, so the texts depend on the node name "Pictures" given in
// make().
TEST_F(ImageEventTest, ListsThatCannotBeShownAreRefused)
{
    const QString path = picture("present.png");
    struct Case {
        Array list;
        const char* message;
        const char* line;
    };
    // In the last case the entry claims a width of 9 for a picture 8 wide. The log calls the
    // file's size "expected" and the entry's size "stored", hence 8 x 6 against 9 x 6.
    const Case cases[] = {
        {Array(), "No entry defined for Image Multimedia", nullptr},
        {Array{fileEntry(home.file("absent.png"))}, "Resource file 'absent.png' for Multimedia event 'Pictures' is missing",
         "Unresolved ImagePath: "},
        {Array{fileEntry(home.file("nowhere"), Dictionary{{"ImageType", "Folder"}})},
         "Resource file 'nowhere' for Multimedia event 'Pictures' is missing", "Foldered ImagePath: "},
        {Array{fileEntry(path, Dictionary{{"Width", 9}, {"Height", 6}})},
         "Error in Multimedia Image event 'Pictures': there is some inconsistency between expected size and actual "
         "size for file 'present.png'",
         "expected size = 8 x 6 / stored size: 9 x 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Without this, a message left by an earlier case could satisfy the checks of the next
        // one.
        log.clear();
        EXPECT_EQ(make(c.list), nullptr);
        EXPECT_TRUE(log.contains(c.message));
        // The empty list has no path to report, so it expects no second line.
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
        // The node was replaced by the make() call above, so this is the mark of the list just
        // refused and not one left from the previous case.
        EXPECT_EQ(node->simpleData()->isValid(), -3);
    }
    EXPECT_NE(make(Array{fileEntry(path, Dictionary{{"Width", 8}, {"Height", 6}})}), nullptr) << "sizes that match";
    // A width of 0 differs from the real 8 and would be refused if it were compared. That it
    // passes shows that a zero means no size was stored.
    EXPECT_NE(make(Array{fileEntry(path, Dictionary{{"Width", 0}, {"Height", 6}})}), nullptr) << "no stored size";
}

TEST_F(ImageEventTest, PicturesAreMadeGreyAndNormalisedOnceWhenTheContrastIsFixed)
{
    // Red 90 and white: grey levels 30 and 255, so Michelson at 50 % maps them around 142.5.
    QImage colours(4, 2, QImage::Format_RGB888);
    // All pixels are red except the last one of the top row. Having the two levels in different
    // rows and columns lets the checks below tell how rows are stored.
    colours.fill(qRgb(90, 0, 0));
    colours.setPixel(3, 0, qRgb(255, 255, 255));
    const QString path = picture("colours.png", colours);
    auto event = make(Array{fileEntry(path)}, Dictionary{{"Duration", "0.5"},
                                                         {"GreyConversion", "YES"},
                                                         {"ContrastNormalization", "Michelson"},
                                                         {"Contrast", "50"}});
    ASSERT_NE(event, nullptr);
    // With a constant contrast the normalised bitmap is the same for each trial, so it can be made
    // once at creation.
    EXPECT_TRUE(event->canBePrecomputed());
    // The statistics describe the grey picture before normalisation. Taken afterwards they would
    // be about 71 and 214 instead of 30 and 255.
    const ImageStats& stats = event->getImageStats(0);
    EXPECT_EQ(stats.min, 30.0f);
    EXPECT_EQ(stats.max, 255.0f);
    const QImage& bitmap = event->getBitmap(0);
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    const double mid = (30.0 + 255.0) / 2.0;
    // The gain scales the half range of 112.5 to half of the mean level 142.5, that is 71.25, so
    // it is about 0.633. The levels become 71.25 and 213.75, whose difference over their sum is
    // 0.5, the contrast asked for. The casts to int below cut them to 71 and 213.
    const double gain = 0.5 * mid / ((255.0 - 30.0) / 2.0);
    EXPECT_EQ(qRed(bitmap.pixel(0, 0)), int((30.0 - mid) * gain + mid));
    // Rows are kept bottom first: the white pixel of the top row is in the last row.
    EXPECT_EQ(qRed(bitmap.pixel(3, 1)), int((255.0 - mid) * gain + mid));
    EXPECT_EQ(qGreen(bitmap.pixel(3, 1)), qRed(bitmap.pixel(3, 1))) << "grey in every channel";

    // Without grey conversion the picture is taken as it is.
    auto plain = make(Array{fileEntry(path)}, Dictionary{{"Duration", "0.5"}, {"RMSNormalization", "YES"}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getContrastNormalization(), Normalization::RMS) << "the older flag names RMS";
    EXPECT_EQ(plain->getBitmap(0).pixel(0, 1), qRgb(90, 0, 0));
    EXPECT_EQ(plain->getImageStats(0).max, 0.0f) << "no statistics without grey conversion";
}

// The C++ literal "50\\100" holds a single backslash, which separates two contrasts. Presentations
// step through them and start again, giving 50, 100 and 50.
TEST_F(ImageEventTest, AContrastThatChangesPerTrialIsEvaluatedAndReportedAtEveryPresentation)
{
    const QString path = picture("levels.png");
    auto event = make(Array{fileEntry(path)}, Dictionary{{"Duration", "0.5"},
                                                         {"GreyConversion", "YES"},
                                                         {"ContrastNormalization", "RMS"},
                                                         {"Contrast", "50\\100"}});
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->canBePrecomputed());
    // The dark half still has the level 60 it was written with. The bitmap has to stay raw,
    // because normalising it in place for one contrast would spoil it for the next.
    EXPECT_EQ(event->getBitmap(0).pixel(0, 0), qRgb(60, 60, 60)) << "normalised per presentation, not in place";
    for (const float contrast : {50.0f, 100.0f, 50.0f}) {
        GenericEvent record = event->ComputeStimulus(nullptr);
        EXPECT_EQ(record.report.value("Contrast"), Value(contrast));
        EXPECT_EQ(record.report.value("Selection"), Value("levels"));
        freeGenEvent(record);
    }
}

TEST_F(ImageEventTest, RecordsCarryTheShownPicturesAtTheirPlace)
{
    const QString wide = picture("wide.png", twoLevels(12, 6, 0, 255));
    const QString tall = picture("tall.png", twoLevels(4, 10, 0, 255));
    // The width and height have no unit and are therefore pixels. They are chosen to be awkward,
    // one with a fraction and one negative, to show how the record turns them into unsigned sizes.
    auto event = make(Array{fileEntry(wide, Dictionary{{"PositionXR", "2"}, {"WidthScaling", "30.7"},
                                                       {"HeightScaling", "-3"}}),
                            fileEntry(tall)},
                      Dictionary{{"Duration", "0.5"},
                                 {"PresentationMode", "All Simultaneous"},
                                 {"Alpha", "40"},
                                 {"ClearScreen", "YES"},
                                 {"ClearColor", "0.100000;0.200000;0.300000;1.000000"}});
    ASSERT_NE(event, nullptr);
    stimulusTrial trial;
    // The reference point is in degrees and is added to each entry's own position.
    trial.setRefPoint(QPointF(1.0, -1.0));
    GenericEvent record = event->ComputeStimulus(&trial);
    EXPECT_EQ(record.eventype, EventType::Image);
    EXPECT_EQ(record.timing, PayloadTiming::Fixed);
    EXPECT_FLOAT_EQ(record.duration, 0.5f);
    EXPECT_EQ(record.status, 0);
    const auto& images = imagesOf(record);
    ASSERT_EQ(images.count(), 2u);
    const TextureStimulus& first = images.items[0];
    // The entry's 2 degrees and the trial's 1 degree are added first and the sum is rounded once.
    // Rounding each part separately could end one pixel away.
    EXPECT_FLOAT_EQ(first.xpos, std::roundf(pixels(2.0f) + pixels(1.0f)));
    EXPECT_FLOAT_EQ(first.ypos, std::roundf(pixels(-1.0f)));
    // The fraction is cut, not rounded: 30.7 gives 30.
    EXPECT_EQ(first.width, 30u) << "drawn sizes in whole pixels";
    EXPECT_EQ(first.height, 0u) << "a negative size is none";
    // Lower-case w and h keep the size of the picture itself, 12 x 6, whatever size it is drawn
    // at.
    EXPECT_FLOAT_EQ(first.w, 12.0f);
    EXPECT_FLOAT_EQ(first.h, 6.0f);
    EXPECT_FLOAT_EQ(first.alpha, 0.4f);
    ASSERT_TRUE(first.clrColor);
    // Index 2 is the third number of the ClearColor text, 0.300000.
    EXPECT_FLOAT_EQ((*first.clrColor)[2], 0.3f);
    EXPECT_EQ(first.textureNameNeg, 0u);
    EXPECT_EQ(images.items[1].width, 4u);
    EXPECT_FALSE(record.report.contains("Selection")) << "all are shown";
    freeGenEvent(record);

    log.clear();
    event->NSLog();
    // The log numbers images from 0, so "tall" is #1. It also prints the scaling as given, 30.7
    // and -3.0, and not the 30 and 0 of the record.
    for (const char* line : {"\tImage Event:", "\t\tImage #1: tall", "\t\tOriginal Size (pixels): [12,6]",
                             "\t\tRendered Size (pixels): [30.7,-3.0]", "\t\tImages Selection: All Simultaneous"})
        EXPECT_TRUE(log.lines().contains(QString::fromUtf8(line))) << line;
}

TEST_F(ImageEventTest, AnRSVPShowsEachPictureForWholeFrames)
{
    Array list;
    for (const char* name : {"r1.png", "r2.png", "r3.png", "r4.png"})
        list.append(fileEntry(picture(QString::fromLatin1(name))));
    auto event = make(list, Dictionary{{"Duration", "0.26"},
                                       {"PresentationMode", "Sequential"},
                                       {"RSVPMode", "YES"},
                                       {"NbRSVPImages", "4"}});
    ASSERT_NE(event, nullptr);
    stimulusTrial trial;
    // The list must have room for the event and the onset must be set before Start, which places
    // the record's frames from that onset.
    trial.ResetGenEventsList(1);
    trial.setOnset(0.0f);
    const std::optional<Dictionary> entry = event->Start(&trial);
    ASSERT_EQ(trial.getGenEventsListNumber(), 1u);
    const GenericEvent& record = trial.getGenEventsList()[0];
    EXPECT_EQ(record.timing, PayloadTiming::TimeVarying);
    // Rounding is done per picture: 0.26 s at 60 frames per second is 15.6 frames, held as 16, and
    // four pictures make 64. Rounding the whole stream of 1.04 s would give 62 frames instead. The
    // last frame is inclusive, hence 63.
    EXPECT_NEAR(record.duration * 60.0f, 64.0f, 1e-3f) << "4 pictures of 16 frames (0.26 s rounded to frames)";
    EXPECT_EQ(record.firstframe, 0u);
    EXPECT_EQ(record.lastframe, 63u);
    ASSERT_EQ(imagesOf(record).count(), 4u);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Selection"), Value("r4")) << "the last picture of the stream";
}

}  // namespace
}  // namespace tp
