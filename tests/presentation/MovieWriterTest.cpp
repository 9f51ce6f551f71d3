/*
 * Tests writing movies by reading the results back in two independent ways: FFmpeg reports
 * container, size, rate and frame count through readMovieFacts, and VideoDecoder gives frame times
 * and colours. Movies are made in one call with createMoviePreview, or stepwise by creating a
 * writer on a temporary file, adding frames and metadata, and flattening to the final path. The
 * fixture points TMPDIR into its own folder, so the failure tests can show that neither the target
 * nor a temporary file remains. Times are in units of 1/600 s.
 */
#include "model/files/Log.h"
#include "presentation/media/MoviePreview.h"
#include "presentation/media/MovieWriter.h"
#include "presentation/media/VideoDecoder.h"
#include "support/runs/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>

#include <cstdlib>

using namespace tp;
using namespace tp::test;

namespace {

// The defaults are what a file that cannot be opened reports, so a caller comparing frames or
// width fails plainly instead of reading stale values.
struct MovieFacts {
    bool opened = false;
    QString container;
    int videoStreams = 0;
    int width = 0;
    int height = 0;
    int frames = 0;
    double rate = 0.0;
    QString software;
};

// What FFmpeg itself reads back from a movie file.
MovieFacts readMovieFacts(const QString& path)
{
    MovieFacts facts;
    AVFormatContext* format = nullptr;
    // When opening fails FFmpeg leaves no context behind, so there is nothing to close on this
    // early return.
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return facts;
    facts.opened = avformat_find_stream_info(format, nullptr) >= 0;
    facts.container = QString::fromLatin1(format->iformat->name);
    int video = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // With several video streams the last one is measured; the count lets a test insist
            // that there is just one.
            ++facts.videoStreams;
            video = static_cast<int>(i);
        }
    if (video >= 0) {
        const AVStream* stream = format->streams[video];
        facts.width = stream->codecpar->width;
        facts.height = stream->codecpar->height;
        facts.rate = av_q2d(stream->avg_frame_rate);
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            // Counts packets of the video stream without decoding them, so a right count says
            // nothing about the pictures. Colours are checked through VideoDecoder instead.
            facts.frames += packet->stream_index == video ? 1 : 0;
            // A packet's data must be let go before the next read reuses the packet, whichever
            // stream it came from.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    // The entry belongs to the format context, so its text is copied before the context is closed
    // below.
    if (const AVDictionaryEntry* entry = av_dict_get(format->metadata, "soft", nullptr, 0))
        facts.software = QString::fromUtf8(entry->value);
    avformat_close_input(&format);
    return facts;
}

class MovieWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before a writer tries to create its temporary file in it.
        QDir().mkpath(home.file(QStringLiteral("tmp")));
        setenv("TMPDIR", home.file(QStringLiteral("tmp")).toUtf8().constData(), 1);
    }
    // The environment belongs to the whole process, so the setting must not outlive the test whose
    // folder it names.
    void TearDown() override { unsetenv("TMPDIR"); }

    QStringList leftoverTemporaryFiles() const
    {
        // Hidden files are listed too, so a leftover whose name starts with a dot still counts.
        return QDir(home.file(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::Hidden);
    }

    TemporaryHome home;
};

}  // namespace

TEST_F(MovieWriterTest, PreviewMovieReadsBackWithFramesSizeRateAndMetadata)
{
    const QString path = home.file(QStringLiteral("preview.mov"));
    const QList<QImage> frames = testMovieFrames(10, 64, 48);
    // Even with six empty arguments the result holds a "soft" entry, which is compared with the
    // file's own below.
    const Dictionary metadata = getPreviewMetaData({}, {}, {}, {}, {}, {});
    ASSERT_TRUE(createMoviePreview(&frames, 10.0f, QStringLiteral("mp4v"), 512, QUrl::fromLocalFile(path), &metadata));

    const MovieFacts facts = readMovieFacts(path);
    ASSERT_TRUE(facts.opened);
    EXPECT_TRUE(facts.container.contains(QLatin1String("mov")));
    EXPECT_EQ(facts.videoStreams, 1);
    EXPECT_EQ(facts.width, 64);
    EXPECT_EQ(facts.height, 48);
    EXPECT_EQ(facts.frames, 10);
    EXPECT_NEAR(facts.rate, 10.0, 1e-6);
    EXPECT_EQ(facts.software, metadata.stringValue(QStringLiteral("soft")));
    // Guards the comparison above, which two empty strings would also pass.
    EXPECT_FALSE(facts.software.isEmpty());
    EXPECT_TRUE(leftoverTemporaryFiles().isEmpty());
}

TEST_F(MovieWriterTest, EveryOfferedCodecWritesTenFrames)
{
    // Codes are four characters long, so the trailing spaces in "png " and "rle " belong to them.
    // The same path is used for each codec, so a new movie must replace the one before it.
    for (const char* codec : {"mp4v", "avc1", "jpeg", "png ", "rle "}) {
        SCOPED_TRACE(codec);
        const QString path = home.file(QStringLiteral("codec.mov"));
        ASSERT_TRUE(writeTestMovie(path, 10, 30.0f, 64, 48, QString::fromLatin1(codec)));
        const MovieFacts facts = readMovieFacts(path);
        EXPECT_EQ(facts.frames, 10);
        EXPECT_EQ(facts.width, 64);
        EXPECT_NEAR(facts.rate, 30.0, 1e-6);
    }
}

// Each frame lasts truncate(600 / rate) units of 1/600 s, as the frame times show.
TEST_F(MovieWriterTest, FrameDurationIsTruncatedToTheTimeScale)
{
    const QString path = home.file(QStringLiteral("seven.mov"));
    ASSERT_TRUE(writeTestMovie(path, 4, 7.0f));
    QString error;
    const auto decoder = VideoDecoder::open(path, &error);
    ASSERT_TRUE(decoder) << error.toStdString();
    // 600 / 7 is 85.7, cut to 85, so the four frames start at multiples of 85 and the movie ends
    // at 4 * 85 = 340.
    EXPECT_EQ(decoder->frameTimes(), (std::vector<std::int64_t>{0, 85, 170, 255}));
    EXPECT_EQ(decoder->duration(), 340);
}

TEST_F(MovieWriterTest, FailuresAnswerNoAndLeaveNothingBehind)
{
    const QString path = home.file(QStringLiteral("failed.mov"));
    const QList<QImage> frames = testMovieFrames(3, 32, 32);
    struct Case {
        const char* name;
        const QList<QImage>* frames;
        float rate;
        const char* codec;
    };
    // A rate of 1000 would give 600 / 1000 = 0.6 units, which truncates to a frame of no length; a
    // rate of zero gives no length at all. The null list stands for a caller without frames.
    const Case cases[] = {
        {"unknown codec", &frames, 10.0f, "zzzz"},
        {"no frames", nullptr, 10.0f, "mp4v"},
        {"zero rate", &frames, 0.0f, "mp4v"},
        {"rate beyond the time scale", &frames, 1000.0f, "mp4v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(createMoviePreview(c.frames, c.rate, QString::fromLatin1(c.codec), 512, QUrl::fromLocalFile(path),
                                        nullptr));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(leftoverTemporaryFiles().isEmpty());
    }
}

TEST_F(MovieWriterTest, TemporaryMovieIsPrivateAndRemovedWithItsWriter)
{
    // Starts at a value other than 0, so the check below proves that the call wrote its result.
    int error = 99;
    auto movie = quicktimeMovieFromTempFile(&error);
    ASSERT_TRUE(movie);
    EXPECT_EQ(error, 0);
    // Copied out first, because the writer is gone by the time the path is checked again.
    const QString temporary = movie->temporaryPath();
    EXPECT_TRUE(QFile::exists(temporary));
    EXPECT_TRUE(temporary.startsWith(home.file(QStringLiteral("tmp"))));
    EXPECT_FALSE(QFile::permissions(temporary) & (QFileDevice::ReadOther | QFileDevice::WriteOther));
    // Destroying the writer is what removes the file; no flatten or other closing call comes
    // before it.
    movie.reset();
    EXPECT_FALSE(QFile::exists(temporary));
}

// Every codec of the table the save panel offers, uncompressed included, writes frames that decode
// back to their colours (lossy codecs within a tolerance).
TEST_F(MovieWriterTest, EveryCodecOfTheTableEncodesAndDecodes)
{
    const QList<MovieCodecName> codecs = MovieWriter::codecList();
    // The size and the first entry are pinned, so a change to the codec table has to be matched
    // here.
    ASSERT_EQ(codecs.size(), 6);
    EXPECT_EQ(codecs.first().title, "None");
    EXPECT_EQ(codecs.first().code, "raw ");
    for (const MovieCodecName& codec : codecs) {
        SCOPED_TRACE(codec.title.toStdString());
        const QString path = home.file(QStringLiteral("table.mov"));
        const QList<QImage> frames = testMovieFrames(6, 64, 48);
        ASSERT_TRUE(createMoviePreview(&frames, 30.0f, codec.code, 1024, QUrl::fromLocalFile(path), nullptr));
        EXPECT_EQ(readMovieFacts(path).frames, 6);
        QString error;
        const auto decoder = VideoDecoder::open(path, &error);
        ASSERT_TRUE(decoder) << error.toStdString();
        // At 30 frames a second a frame lasts 20 units, so the fifth starts at 80. Taking a later
        // frame also exercises codecs that store a frame as changes from earlier ones.
        const std::int64_t t = decoder->frameTimes().at(4);
        ASSERT_TRUE(decoder->waitForImage(t, 5.0));
        const VideoDecoder::Image* image = decoder->newestImageAt(t);
        ASSERT_NE(image, nullptr);
        // The middle of the picture, BGRA.
        const std::uint8_t* pixel = image->pixels.data() + (24 * 64 + 40) * 4;
        const QColor expected = testMovieColour(4);
        // The bytes run blue, green, red, hence index 2 for red. The margin of 24 steps per
        // channel applies to the lossless codecs as well.
        EXPECT_NEAR(pixel[2], expected.red(), 24);
        EXPECT_NEAR(pixel[1], expected.green(), 24);
        EXPECT_NEAR(pixel[0], expected.blue(), 24);
        decoder->release(image);
    }
}

TEST_F(MovieWriterTest, TheConveniencesWriteThirtyFramesASecond)
{
    QString error;
    // Ten pictures at 30 frames per second, uncompressed: ten frames of 20 units.
    auto movie = MovieWriter::createInTemporaryFile(&error);
    ASSERT_TRUE(movie);
    const QList<QImage> frames = testMovieFrames(10, 32, 32);
    movie->addNSImagesAsMPEG4(&frames);
    const QString raw = home.file(QStringLiteral("raw.mov"));
    // The adding call's result is not looked at here; a failure while adding shows up when
    // flattening refuses, and error() then holds the text.
    ASSERT_TRUE(movie->flattenToFilePath(raw)) << movie->error().toStdString();
    auto decoder = VideoDecoder::open(raw, &error);
    ASSERT_TRUE(decoder) << error.toStdString();
    EXPECT_EQ(decoder->frameTimes(), (std::vector<std::int64_t>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180}));
    EXPECT_EQ(decoder->duration(), 200);

    // Image files: each a frame of 20 units in mp4v.
    QStringList paths;
    // The first three pictures go out as PNG files, so the next movie is built from paths instead
    // of images in memory.
    for (int k = 0; k < 3; ++k) {
        paths << home.file(QStringLiteral("frame%1.png").arg(k));
        ASSERT_TRUE(frames[k].save(paths.back()));
    }
    movie = MovieWriter::createInTemporaryFile(&error);
    movie->addImagesAsMPEG4(paths);
    const QString mp4v = home.file(QStringLiteral("files.mov"));
    ASSERT_TRUE(movie->flattenToFilePath(mp4v)) << movie->error().toStdString();
    decoder = VideoDecoder::open(mp4v, &error);
    ASSERT_TRUE(decoder) << error.toStdString();
    EXPECT_EQ(decoder->frameTimes(), (std::vector<std::int64_t>{0, 20, 40}));

    // A file that is not a picture fails the movie.
    movie = MovieWriter::createInTemporaryFile(&error);
    // The first path is good and the second absent, so one bad file is enough to refuse the whole
    // movie, not just its own frame.
    movie->addImagesAsMPEG4({paths[0], home.file(QStringLiteral("missing.png"))});
    EXPECT_FALSE(movie->flattenToFilePath(home.file(QStringLiteral("never.mov"))));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("never.mov"))));
}

TEST_F(MovieWriterTest, AMovieMadeFrameByFrameReadsBackLikeOneMadeFromAList)
{
    QString error;
    auto movie = MovieWriter::createInTemporaryFile(&error);
    ASSERT_TRUE(movie);
    // A writer that has refused a call is replaced before the next step, so the test does not
    // depend on what such a writer can still do.
    EXPECT_FALSE(movie->addFrame(QImage(8, 8, QImage::Format_ARGB32)));  // not begun
    movie = MovieWriter::createInTemporaryFile(&error);
    ASSERT_TRUE(movie->beginFrames(QSize(48, 32), 25.0f, QStringLiteral("png "), 1024));
    // A second begin on the same writer is refused even with identical settings.
    EXPECT_FALSE(movie->beginFrames(QSize(48, 32), 25.0f, QStringLiteral("png "), 1024));
    movie = MovieWriter::createInTemporaryFile(&error);
    ASSERT_TRUE(movie->beginFrames(QSize(48, 32), 25.0f, QStringLiteral("png "), 1024));
    // The pictures have the size given to beginFrames, 48 by 32.
    for (const QImage& frame : testMovieFrames(5, 48, 32))
        ASSERT_TRUE(movie->addFrame(frame));
    const QString path = home.file(QStringLiteral("stepwise.mov"));
    ASSERT_TRUE(movie->flattenToFilePath(path));
    const MovieFacts facts = readMovieFacts(path);
    EXPECT_EQ(facts.frames, 5);
    EXPECT_EQ(facts.width, 48);
    // 600 / 25 is 24 units with nothing cut off, so the rate reads back exactly; at 7 frames a
    // second it would not.
    EXPECT_NEAR(facts.rate, 25.0, 1e-6);
}

// A metadata step that cannot be done logs its text and the movie is not written.
TEST_F(MovieWriterTest, AFailingMetadataStepWritesNoFile)
{
    const QList<QImage> frames = testMovieFrames(3, 32, 32);
    struct Case {
        const char* name;
        Dictionary metadata;
        const char* text;
    };
    // The first case mixes a good entry with an array, so one bad value stops the movie although
    // "soft" could be written. The other two have plain text as value and fail on their keys.
    const Case cases[] = {
        {"a value without text", Dictionary{{"soft", "ok"}, {"cmmt", Array{"x"}}}, "UTF8String failed!"},
        {"an empty key", Dictionary{{"", "text"}}, "QTMetaDataAddItem failed!"},
        {"a key beyond ASCII", Dictionary{{QStringLiteral("\u00e9t\u00e9"), "text"}}, "QTMetaDataAddItem failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const QString path = home.file(QStringLiteral("metadata.mov"));
        EXPECT_FALSE(createMoviePreview(&frames, 30.0f, QStringLiteral("png "), 1024, QUrl::fromLocalFile(path),
                                        &c.metadata));
        // Asks only that the text is among the lines, so further log lines do not break the test.
        EXPECT_TRUE(log.lines().contains(QString::fromLatin1(c.text))) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(leftoverTemporaryFiles().isEmpty());
    }

    // A movie already written (or failed) takes no more metadata.
    QString error;
    auto movie = MovieWriter::createInTemporaryFile(&error);
    movie->addNSImagesAsMPEG4(&frames, 30.0f, QStringLiteral("png "), 1024);
    ASSERT_TRUE(movie->flattenToFilePath(home.file(QStringLiteral("done.mov"))));
    // Begins after the movie is flattened, so it holds only what the late metadata call logs.
    LogCapture log;
    movie->addMovieMetaData(Dictionary{{"soft", "late"}});
    EXPECT_TRUE(log.lines().contains("QTCopyMovieMetaData failed!"));
    // The late call also costs the writer its next flatten, though the first one succeeded.
    EXPECT_FALSE(movie->flattenToFilePath(home.file(QStringLiteral("again.mov"))));

    // Numbers are text enough, and a long key counts by its first four characters.
    const QString path = home.file(QStringLiteral("numbers.mov"));
    // "software" is cut to "soft", the key readMovieFacts looks up, and the number 12 is stored as
    // the text "12".
    const Dictionary numbers{{"software", 12}};
    ASSERT_TRUE(createMoviePreview(&frames, 30.0f, QStringLiteral("png "), 1024, QUrl::fromLocalFile(path), &numbers));
    EXPECT_EQ(readMovieFacts(path).software, "12");
}
