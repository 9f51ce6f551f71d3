// Image, movie and sound lists presented on a run's stimulus window under Xvfb, paced by a fixed
// 60 Hz refresh: pictures drawn upright at their place, textures made once or per presentation and
// released with the event, movies drawn together and from their beginning each time, and sounds
// started together on the first frame (ALSA's null device).

#include <epoxy/gl.h>

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/media/Movie.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/Experiment.h"
#include "runner/multimedia/ImageEvent.h"
#include "runner/multimedia/MovieEvent_p.h"
#include "runner/multimedia/SoundEvent.h"
#include "support/runs/MediaFixtures.h"
#include "support/runs/PacedRunWindow.h"
#include "support/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace tp {
namespace {

using Rgb = std::array<int, 3>;

// A picture whose top half is red and bottom half blue, so an upside-down picture shows.
QImage redOverBlue(int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    // Row 0 is the top of a QImage: with a side of 16, rows 0 to 7 are red and rows 8 to 15 blue.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, y < side / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

// Each test builds a list event directly on the open run window, runs it alone, and samples pixels
// or playback rates from inside the frame loop through the clock's swap observer. The event's
// report, textures and media are checked once the presentation has ended.
class MediaListsTest : public test::PacedRunWindow {
protected:
    void SetUp() override
    {
        test::PacedRunWindow::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // before the window is opened.
        if (IsSkipped())
            return;
        test::useNullSoundDevice(home);
        open();
        // Window sizes are in logical pixels but glReadPixels counts framebuffer pixels, hence the
        // device pixel ratio.
        size = window->size() * window->devicePixelRatio();
    }

    std::shared_ptr<SimpleTreeNode> node()
    {
        return SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Media", "Multimedia", false, 4));
    }
    std::unique_ptr<ImageEvent> images(const Array& list, Dictionary properties)
    {
        properties.setValue("ImageList", list);
        EventCreation creation{properties, "Multimedia", "Media", std::nullopt, &run, node(), std::nullopt};
        return ImageEvent::createEvent(creation);
    }
    Dictionary pictureEntry(const QString& name, const QImage& image, const char* x = "0")
    {
        const QString path = home.file(name);
        EXPECT_TRUE(image.save(path));
        return Dictionary{{"ImageName", name},  {"ImagePath", path},        {"PositionXR", x},
                          {"PositionYTheta", "0"}, {"WidthScaling", "40"}, {"HeightScaling", "40"}};
    }
    // The colour at a place in window pixels from the window's centre, y up.
    Rgb colourAt(float x, float y) const
    {
        // OpenGL's origin is the bottom left, so y needs no flip. The offsets are cut to whole
        // pixels towards zero.
        unsigned char pixel[4] = {};
        glReadPixels(size.width() / 2 + int(x), size.height() / 2 + int(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2]};
    }
    // Runs the event on its own and reads colours at the given swap after its start.
    template <typename Event, typename Read> void runReading(Event& event, int swap, Read&& read)
    {
        // The count is taken before the start, so swap is relative: with 7 swaps already made, a
        // swap of 2 reads at count 9. If the event ends sooner, read is not called and the
        // caller's variables keep their initial values.
        const int first = clock.swapCount();
        clock.setSwapObserver([&, first](int at) {
            if (at == first + swap)
                read();
        });
        event.Run(run.getDefaultTrial());
        // The observer refers to this call's arguments, so it must be removed before they go out
        // of scope.
        clock.setSwapObserver({});
    }
    static float pixels(float degrees) { return DegToPix(degrees, thePsychDisplay); }

    test::TemporaryHome home;
    QSize size;
    LogCapture log;
};

TEST_F(MediaListsTest, APictureIsDrawnUprightAtItsPlace)
{
    auto event = images(Array{pictureEntry("flag.png", redOverBlue(16), "2")}, Dictionary{{"Duration", "0.1"}});
    ASSERT_NE(event, nullptr);
    const GLuint texture = event->getTexture(0);
    EXPECT_TRUE(glIsTexture(texture)) << "made when the run is set up";
    const float x = std::roundf(pixels(2.0f));
    Rgb top{}, bottom{}, beside{};
    runReading(*event, 2, [&] {
        // The picture is scaled to 40 pixels, 20 on each side of its centre: 10 up or down falls
        // in the middle of a half, and 30 to the left is 10 pixels outside.
        top = colourAt(x, 10);
        bottom = colourAt(x, -10);
        beside = colourAt(x - 30, 0);
    });
    EXPECT_EQ(top, (Rgb{255, 0, 0}));
    EXPECT_EQ(bottom, (Rgb{0, 0, 255}));
    // Either half of the picture would give 255 against 0 here, so equal red and blue mean that
    // neither colour reaches this place.
    EXPECT_EQ(beside[0], beside[2]) << "the background beside the 40-pixel picture";
    EXPECT_EQ(event->getTexture(0), texture) << "a fixed contrast keeps its texture";
    ASSERT_EQ(event->getReport().count(), 1);
    EXPECT_EQ(event->getReport().at(0).toDictionary().stringValue("Selection"), "flag");
    EXPECT_FALSE(run.IsError());
}

TEST_F(MediaListsTest, AContrastListRedrawsThePictureAtEachPresentationsContrast)
{
    QImage levels(8, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            levels.setPixel(x, y, x < 4 ? qRgb(100, 100, 100) : qRgb(140, 140, 140));
    // The contrast setting is a backslash-separated list, one value per presentation: 50 for the
    // first run of the event and 100 for the second.
    auto event = images(Array{pictureEntry("levels.png", levels)},
                        Dictionary{{"Duration", "0.1"},
                                   {"GreyConversion", "YES"},
                                   {"ContrastNormalization", "Michelson"},
                                   {"Contrast", "50\\100"}});
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getTexture(0), 0u) << "made for each presentation";
    Rgb dark[2]{}, light[2]{};
    for (int i = 0; i < 2; ++i)
        runReading(*event, 2, [&] {
            // The left four columns hold the darker grey and the right four the lighter, so 10
            // pixels either side of the centre reads one level of each.
            dark[i] = colourAt(-10, 0);
            light[i] = colourAt(10, 0);
        });
    EXPECT_LT(dark[1][0], dark[0][0]) << "full contrast is darker on the dark side";
    // More contrast moves the two levels apart, so the light side must rise as the dark side
    // falls.
    EXPECT_GT(light[1][0], light[0][0]);
    EXPECT_LT(dark[0][0], light[0][0]);
    EXPECT_EQ(dark[0][0], dark[0][2]) << "grey";
    EXPECT_NE(event->getTexture(0), 0u);
    const Array reports = event->getReport();
    ASSERT_EQ(reports.count(), 2);
    EXPECT_FALSE(run.IsError());
}

TEST_F(MediaListsTest, TexturesGoWithTheEvent)
{
    auto event = images(Array{pictureEntry("a.png", redOverBlue(8)), pictureEntry("b.png", redOverBlue(8))},
                        Dictionary{{"Duration", "0.1"}});
    ASSERT_NE(event, nullptr);
    // The names are copied out first because the event cannot be asked for them once it is
    // destroyed.
    const GLuint first = event->getTexture(0);
    const GLuint second = event->getTexture(1);
    ASSERT_TRUE(glIsTexture(first));
    event.reset();
    // glIsTexture answers for the current context, so the window's own must be current for the
    // checks to mean anything.
    ASSERT_TRUE(window->makeCurrent());
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_FALSE(glIsTexture(second));
}

TEST_F(MediaListsTest, MoviesShownTogetherDrawTheirOwnPicturesFromTheirBeginning)
{
    // Two frames of half a second each: the first is on screen for the first 30 refreshes.
    const QString first = home.file("first.mov");
    const QString second = home.file("second.mov");
    // At 2 frames a second, 2 frames last 1 s and 3 frames last 1.5 s; the second length is the
    // one expected in the report, although the event's own duration is 1.
    ASSERT_TRUE(test::writeTestMovie(first, 2, 2.0f));
    ASSERT_TRUE(test::writeTestMovie(second, 3, 2.0f));
    const Array list{Dictionary{{"MovieName", "first.mov"}, {"MoviePath", first}, {"PositionXR", "-2"},
                                {"PositionYTheta", "0"}, {"WidthScaling", "64"}, {"HeightScaling", "48"}},
                     Dictionary{{"MovieName", "second.mov"}, {"MoviePath", second}, {"PositionXR", "2"},
                                {"PositionYTheta", "0"}, {"WidthScaling", "64"}, {"HeightScaling", "48"}}};
    EventCreation creation{Dictionary{{"Duration", "1"}, {"PresentationMode", "All Simultaneous"}, {"MovieList", list}},
                           "Multimedia", "Media", std::nullopt, &run, node(), std::nullopt};
    auto event = MovieEvent::createEvent(creation);
    ASSERT_NE(event, nullptr);
    // Both movies open with the same colour, so one expected value serves both places.
    const QColor opening = test::testMovieColour(0);
    const Rgb expected{opening.red(), opening.green(), opening.blue()};
    const float x = std::roundf(pixels(2.0f));
    // The second pass depends on the rewind: a movie left at its end would not show its opening
    // colour again.
    for (int presentation = 0; presentation < 2; ++presentation) {
        SCOPED_TRACE(presentation);
        Rgb left{}, right{};
        // Read early: the movies' pictures follow real time, which a loaded machine stretches.
        runReading(*event, 2, [&] {
            // Each movie is 64 by 48 pixels, so a point 10 across and 10 down from its centre is
            // well inside it.
            left = colourAt(-x + 10, -10);
            right = colourAt(x + 10, -10);
        });
        EXPECT_EQ(left, expected);
        EXPECT_EQ(right, expected);
        const Dictionary entry = event->getReport().last().toDictionary();
        // The tolerance is two refreshes at 60 Hz, about 0.033 s.
        EXPECT_NEAR(entry.doubleValue("Duration"), 1.5, 2.0 / 60.0) << "as long as the longer movie";
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(event->getMedia(i)->currentTime(), 0) << "rewound at the end";
            EXPECT_EQ(event->getMedia(i)->rate(), 0.0);
        }
    }
    EXPECT_FALSE(run.IsError());
}

TEST_F(MediaListsTest, SoundsShownTogetherStartOnTheFirstFrame)
{
    const QString shortSound = home.file("short.wav");
    const QString longSound = home.file("long.wav");
    ASSERT_TRUE(test::writeTestSound(shortSound, 0.3));
    ASSERT_TRUE(test::writeTestSound(longSound, 1.2));
    // The volume is given once as the text "50" and once as the number 0.5; both must end up as
    // 0.5.
    const Array list{Dictionary{{"SoundName", "short.wav"}, {"SoundPath", shortSound}, {"SoundVolume", "50"}},
                     Dictionary{{"SoundName", "long.wav"}, {"SoundPath", longSound}, {"SoundVolume", 0.5}}};
    EventCreation creation{Dictionary{{"Duration", "1"}, {"PresentationMode", "All Simultaneous"}, {"SoundList", list}},
                           "Multimedia", "Media", std::nullopt, &run, node(), std::nullopt};
    auto event = SoundEvent::createEvent(creation);
    ASSERT_NE(event, nullptr);
    // The rates start at 0, so the test fails if the observer never runs as well as if a sound has
    // not started.
    double rates[2] = {};
    runReading(*event, 1, [&] {
        for (int i = 0; i < 2; ++i)
            rates[i] = event->getMedia(i)->rate();
    });
    EXPECT_EQ(rates[0], 1.0) << "started with the first frame";
    EXPECT_EQ(rates[1], 1.0);
    const Dictionary entry = event->getReport().last().toDictionary();
    // The longer sound sets the length: 1.2 s, not the event's duration of 1.
    EXPECT_NEAR(entry.doubleValue("Duration"), 1.2, 2.0 / 60.0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(event->getMedia(i)->rate(), 0.0);
        EXPECT_EQ(event->getMedia(i)->soundPlayer()->position(), 0.0) << "rewound at the end";
        EXPECT_FLOAT_EQ(event->getMedia(i)->volume(), 0.5f);
    }
    EXPECT_FALSE(run.IsError());
}

}  // namespace
}  // namespace tp
