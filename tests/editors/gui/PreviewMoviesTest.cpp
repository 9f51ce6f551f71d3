// The preview movies of the stimulus editors, written and read back with FFmpeg: frames one display
// refresh apart, each the stimulus at its own time.

#include "editors/stimuli/CheckerboardStimulus.h"
#include "editors/stimuli/CustomStimulus.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/stimuli/ShapeStimulus.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/media/VideoDecoder.h"
#include "stimuli/previews/GratingPreview.h"
#include "widgets/views/PreviewImageView.h"

#include "support/editors/StimulusEditorFixture.h"

#include <cmath>
#include <optional>

namespace tp {
namespace {

constexpr int kSize = 128;
// Uncompressed frames let the tests compare pixels almost exactly; a lossy codec would add
// differences of its own. The trailing space belongs to the four-character code.
const QString kUncompressed = QStringLiteral("raw ");

class PreviewMoviesTest : public test::StimulusEditorTest {
protected:
    static constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

    // A failed open is recorded, but the test runs on, so callers have to check for null.
    std::unique_ptr<VideoDecoder> open(const QString& path)
    {
        QString error;
        auto decoder = VideoDecoder::open(path, &error);
        EXPECT_TRUE(decoder) << error.toStdString();
        return decoder;
    }

    // Every frame of the movie as RGBA pictures, in order.
    std::vector<QImage> frames(const QString& path)
    {
        // Ends early when a frame does not arrive or cannot be had, so callers must check the
        // number of pictures before indexing them.
        std::vector<QImage> pictures;
        const auto decoder = open(path);
        if (!decoder)
            return pictures;
        for (const std::int64_t t : decoder->frameTimes()) {
            if (!decoder->waitForImage(t, 5.0))
                break;
            const VideoDecoder::Image* image = decoder->newestImageAt(t);
            if (!image)
                break;
            // This image only wraps the decoder's memory, with four bytes to a pixel and no
            // padding between rows.
            QImage picture(image->pixels.data(), decoder->width(), decoder->height(), decoder->width() * 4,
                           QImage::Format_ARGB32);
            // The conversion to another format makes a copy, so the stored picture stays valid
            // once the decoder's image is released. Releasing first would leave it reading memory
            // that has been given back.
            pictures.push_back(picture.convertToFormat(QImage::Format_RGBA8888));
            decoder->release(image);
        }
        return pictures;
    }

    // The largest gap in any colour channel of any pixel; alpha is ignored. b must be at least as
    // large as a, whose size sets the loops.
    static int worstDifference(const QImage& a, const QImage& b)
    {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
        return worst;
    }
};

TEST_F(PreviewMoviesTest, HalfASecondAt60HzIsThirtyFramesPlayingOneSecondAt30)
{
    GratingStimulus grating(designer, test::oneScreen);
    Dictionary event = fullContrast({{"CarrierSF", "1"}});
    // 0.5 s at 60 Hz gives 30 stimulus frames. Written at 30 frames per second they play for 1 s,
    // so the duration equals one second's worth of time units.
    event.setValue("Duration", "0.5");
    grating.loadEvent(event);
    const QString path = folder.filePath("grating.mov");
    ASSERT_TRUE(grating.createMoviePreview(kSize, 30.0f, kUncompressed, 1024, path));
    EXPECT_TRUE(log.contains(QStringLiteral("Movie entitled '%1' has been successfully created").arg(path)));
    const auto decoder = open(path);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->frameTimes().size(), 30u);
    EXPECT_EQ(decoder->duration(), kMovieTimeScale);
    EXPECT_EQ(decoder->width(), kSize);
}

TEST_F(PreviewMoviesTest, EachFrameIsTheGratingAtThatFramesPhase)
{
    GratingStimulus grating(designer, test::oneScreen);
    // The phase advances by 720 / 60 = 12 degrees a frame: 90, 102, 114 and so on.
    Dictionary event = fullContrast(
        {{"CarrierType", "Sinusoidal"}, {"CarrierSF", "1.5"}, {"CarrierPhase", "90+720*[TIME]"}});
    // 0.1 s at 60 Hz makes the six frames checked below.
    event.setValue("Duration", "0.1");
    grating.loadEvent(event);
    const QString path = folder.filePath("drifting.mov");
    ASSERT_TRUE(grating.createMoviePreview(kSize, 60.0f, kUncompressed, std::nullopt, path));
    const std::vector<QImage> movie = frames(path);
    ASSERT_EQ(movie.size(), 6u);

    Dictionary properties;
    grating.getProperties(properties);
    for (std::size_t i = 0; i < movie.size(); ++i) {
        SCOPED_TRACE(i);
        const double time = double(i) * double(1.0f / 60.0f);
        // Replaces the expression by its value at this frame's time, so the still preview is drawn
        // without a clock. Frame 3, at 0.05 s, gets 90 + 36 = 126.
        properties.setValue("CarrierPhase", QString::number(90.0 + 720.0 * time, 'g', 9));
        long flags = 0, kind = 0;
        float rgb1[4], rgb2[4];
        const ElementBuffer image = createGratingStimulusPreview(kSize, 1.0f, properties, &flags, rgb1, rgb2, &kind);
        const QImage expected = createChromaticPreview(image.data(), int(kind), rgb1, nullptr, kGrey, kSize, kSize,
                                                       nullptr, QString(), true)
                                    .convertToFormat(QImage::Format_RGBA8888);
        // One step of 255 is allowed for rounding on the way through the file.
        EXPECT_LE(worstDifference(movie[i], expected), 1);
    }
    // Neighbouring frames differ far beyond that tolerance, so a movie shifted by one frame could
    // not pass the comparison above.
    EXPECT_GT(worstDifference(movie[0], movie[1]), 15);
}

TEST_F(PreviewMoviesTest, AnExpressionFrameThatFailsIsLeftOutAndLogged)
{
    CustomStimulus custom(designer, test::oneScreen);
    // The divisor is 0 from 0.025 s to 0.05 s: the third of four frames at 60 Hz.
    Dictionary event = fullContrast(
        {{"Expression", "z = x / p"},
         {"ParamsList", Array{Dictionary{{"varName", "size"}, {"valueName", "1"}, {"unitName", "Spatial (deg)"}},
                              Dictionary{{"varName", "p"}, {"valueName", "100,0,100(0.025)"}, {"unitName", "Unitless"}}}}});
    // 0.0667 s at 60 Hz is four frames, at about 0, 0.017, 0.033 and 0.05 s; the third falls
    // within the span where p is 0.
    event.setValue("Duration", "0.0667");
    custom.loadEvent(event);
    // Drops calls recorded while loading, so the count below covers the movie alone.
    designer.calls.clear();
    const QString path = folder.filePath("expression.mov");
    // A frame that fails does not fail the movie: the result is still true, with three of the four
    // frames written. The success message is withheld, as the last check shows.
    ASSERT_TRUE(custom.createMoviePreview(kSize, 60.0f, kUncompressed, 1024, path));
    EXPECT_EQ(frames(path).size(), 3u);
    // The evaluator's own message, once, for the one frame.
    ASSERT_EQ(designer.calls.size(), 1);
    EXPECT_EQ(designer.calls.at(0), "LogError(An error 'Division by zero: ' occurred during the evaluation of "
                                    "expression 'z = x / p'.)");
    EXPECT_FALSE(log.contains(QStringLiteral("Movie entitled")));
}

TEST_F(PreviewMoviesTest, AShapeMovieInPointsOfSize25DrawsOnePixelDotsAtTheCorners)
{
    ShapeStimulus shape(designer);
    Dictionary event =
        fullContrast({{"NbSides", "4"}, {"Radius", "1"}, {"ShapeMode", "Points"}, {"ShapeModeSize", "25"}});
    // Three frames at 60 Hz; the first is enough for the geometry.
    event.setValue("Duration", "0.05");
    shape.loadEvent(event);
    const QString path = folder.filePath("shape.mov");
    ASSERT_TRUE(shape.createMoviePreview(kSize, 60.0f, kUncompressed, 1024, path));
    const std::vector<QImage> movie = frames(path);
    ASSERT_EQ(movie.size(), 3u);

    // The corners of the square lie on a circle of this radius in pixels, so lit pixels are
    // expected near it and nowhere else.
    const double radius = DegToPix(1.0f, thePsychDisplay);
    const QRgb background = movie[0].pixel(0, 0);
    int lit = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Differences under 8 count as background, which keeps the faintest smoothing out of
            // the tally.
            if (std::abs(qRed(movie[0].pixel(x, y)) - qRed(background)) < 8)
                continue;
            ++lit;
            // Measures from the pixel's centre to the middle of the picture: x = 64 has its centre
            // at 64.5, half a pixel right of 64.
            const double distance = std::hypot(x + 0.5 - kSize / 2, y + 0.5 - kSize / 2);
            EXPECT_NEAR(distance, radius, 1.5) << x << ", " << y;
        }
    // Four dots of one pixel, smoothed over at most four pixels each.
    EXPECT_GE(lit, 4);
    EXPECT_LE(lit, 16);
}

TEST_F(PreviewMoviesTest, AMovieThatCannotBeWrittenLogsItsFailureOnly)
{
    CheckerboardStimulus checker(designer, test::oneScreen);
    Dictionary event = fullContrast({});
    event.setValue("Duration", "0.05");
    checker.loadEvent(event);
    // The parent folders do not exist, so the file cannot be created.
    const QString path = folder.filePath("no/such/folder/board.mov");
    EXPECT_FALSE(checker.createMoviePreview(kSize, 30.0f, kUncompressed, 1024, path));
    EXPECT_TRUE(log.contains(QStringLiteral("Creation of movie entitled '%1' has failed").arg(path)));
    EXPECT_FALSE(log.contains(QStringLiteral("successfully created")));
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace tp
