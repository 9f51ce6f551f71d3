/*
 * Writes short tone files into a temporary home, reads or plays them back and checks the samples,
 * positions and return values that result. The playback tests select the null sound device, open a
 * Movie on the file, steer it through setRate, setLoop and similar calls, and observe the effect
 * on the SoundPlayer it hands out. The event tests go one level higher: InitGenericEvent comes
 * first, DrawSoundEvent is then called with chosen frame numbers, and CloseGenericEvent must leave
 * the sounds stopped and rewound. Rendering is checked apart from any device, on a buffer of three
 * frames.
 */
#include "model/timing/Timing.h"
#include "presentation/media/MediaEvents_p.h"
#include "presentation/media/Movie.h"
#include "presentation/media/SoundFile.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/payloads/EventPayloads.h"
#include "support/runs/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace tp;
using namespace tp::test;

namespace {

// ALSA's null device takes samples as fast as they come, so a started sound shows by its position
// leaving 0, and a stopped one by its position staying put.
bool advances(const SoundPlayer* sound)
{
    // Gives up after 1000 waits of a millisecond, so a sound that never starts fails the test
    // after about a second instead of hanging it.
    for (int i = 0; i < 1000 && sound->position() == 0.0; ++i)
        WaitSecs(0.001);
    return sound->position() > 0.0;
}

// A 440 Hz tone encoded as AAC (planar floats) in a QuickTime file, which only FFmpeg reads.
bool writeCompressedTone(const QString& path, int frames)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVFormatContext* format = nullptr;
    if (!encoder || avformat_alloc_output_context2(&format, nullptr, "mov", path.toUtf8().constData()) < 0)
        return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = 44100;
    av_channel_layout_default(&codec->ch_layout, 2);
    codec->time_base = AVRational{1, 44100};
    codec->bit_rate = 128000;
    // The order matters: opening the codec settles its parameters, which are then copied to the
    // stream, and the header needs both those and an open file. The first failure skips the rest
    // and leaves ok false, which also keeps the encoding loop from running.
    bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, codec) >= 0
              && avio_open(&format->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0
              && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // One frame sent may give no packet or several, so this reads until the encoder has none
    // ready. A failed write stays recorded in ok while the remaining packets are still taken.
    const auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) == 0) {
            // Packet times count samples (1/44100 s), but the muxer may choose another time base
            // for the stream when it writes the header.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = av_interleaved_write_frame(format, packet) >= 0 && ok;
        }
    };
    // Whole blocks are encoded, so the tone can run past the requested length: with blocks of
    // 1024, 44100 frames become 44 blocks, or 45056 frames.
    for (int start = 0; ok && start < frames; start += codec->frame_size) {
        frame->nb_samples = codec->frame_size;
        frame->format = codec->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        // The buffer is sized from the sample count, format and channel layout set just above.
        // They are set again in each round because av_frame_unref resets them along with releasing
        // the buffer.
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int c = 0; ok && c < 2; ++c)
            for (int i = 0; i < frame->nb_samples; ++i)
                reinterpret_cast<float*>(frame->data[c])[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (start + i) / 44100));
        frame->pts = start;
        ok = ok && avcodec_send_frame(codec, frame) >= 0;
        av_frame_unref(frame);
        drain();
    }
    // A null frame tells the encoder that the input has ended, so the last drain gets the packets
    // it was holding back. This has to happen before the trailer is written.
    avcodec_send_frame(codec, nullptr);
    drain();
    ok = ok && av_write_trailer(format) >= 0;
    avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_free_context(format);
    return ok;
}

bool staysAt(const SoundPlayer* sound, double position)
{
    // Leaves a sound that is still running time to move; the exact comparison then catches even a
    // small change of position.
    WaitSecs(0.05);
    return sound->position() == position && !sound->isPlaying();
}

}  // namespace

TEST(SoundFileTest, ReadsEverySampleOfAWaveFile)
{
    TemporaryHome home;
    const QString path = home.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeTestSound(path, 0.5));
    SoundSamples sound;
    QString error;
    ASSERT_TRUE(readSoundFile(path, sound, &error)) << error.toStdString();
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.frameCount(), 22050);
    // Samples are interleaved, so index 2 * 25 is the left channel of frame 25, where the tone is
    // close to its crest of 0.5.
    EXPECT_NEAR(sound.samples[2 * 25], 0.5 * std::sin(2.0 * M_PI * 440.0 * 25 / 44100), 1e-4);
}

TEST(SoundFileTest, CompressedSoundsAreDecodedThroughFFmpeg)
{
    TemporaryHome home;
    const QString path = home.file(QStringLiteral("tone.mov"));
    ASSERT_TRUE(writeCompressedTone(path, 44100));
    SoundSamples sound;
    QString error;
    ASSERT_TRUE(readSoundFile(path, sound, &error)) << error.toStdString();
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.sampleRate, 44100);
    // The tolerance leaves room for the encoder's whole blocks and padding, and the one on the
    // peak below for lossy coding.
    EXPECT_NEAR(static_cast<double>(sound.frameCount()), 44100.0, 3000.0);
    float peak = 0.0f;
    for (float sample : sound.samples)
        peak = std::max(peak, std::abs(sample));
    EXPECT_NEAR(peak, 0.5f, 0.05f);

    // Cleared so that a message found afterwards must come from the failed read.
    error.clear();
    EXPECT_FALSE(readSoundFile(home.writeFile(QStringLiteral("noise.bin"), QByteArray(2048, 'n')), sound, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Plays for real through ALSA's null device.
TEST(SoundPlayerTest, SoundStartsAdvancesStopsAndRewinds)
{
    TemporaryHome home;
    useNullSoundDevice(home);
    const QString path = home.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeTestSound(path, 2.0));
    QString error;
    const auto movie = Movie::open(path, &error);
    ASSERT_TRUE(movie) << error.toStdString();
    ASSERT_TRUE(movie->hasSound());
    EXPECT_FALSE(movie->hasVideo());
    // Two seconds give 1200, so duration() counts 600 units a second.
    EXPECT_EQ(movie->duration(), 1200);
    // The player is reached through the movie, which stays alive for the whole test.
    SoundPlayer* sound = movie->soundPlayer();

    movie->setRate(1.0);
    EXPECT_EQ(movie->rate(), 1.0);
    EXPECT_TRUE(advances(sound));

    movie->setRate(0.0);
    EXPECT_FALSE(sound->isPlaying());
    // The position is read before staysAt waits, so it serves as the resting point to compare
    // with.
    EXPECT_TRUE(staysAt(sound, sound->position()));

    movie->gotoBeginning();
    EXPECT_EQ(sound->position(), 0.0);
    EXPECT_TRUE(staysAt(sound, 0.0));
    movie->setRate(1.0);
    EXPECT_TRUE(advances(sound)) << "a rewound sound plays again";
    movie->setRate(0.0);
    EXPECT_FALSE(sound->isPlaying());
}

TEST(SoundPlayerTest, RenderingScalesByTheVolumeAndLoopsPastTheEnd)
{
    // Three stereo frames: 1, 2, 3 on the left, their negatives on the right.
    SoundSamples sound;
    sound.channels = 2;
    sound.sampleRate = 100;
    sound.samples = {1, -1, 2, -2, 3, -3};
    // Playback begins at frame "at", and "next" is the frame position that render must return.
    struct Case {
        long long at;
        float gain;
        bool loop;
        std::vector<float> output;
        long long next;
    };
    // In the third case frames 1, 2, 0, 1, 2 are played at half gain and 3 is returned: the
    // position may rest on the end and wraps when another frame is needed. The fourth starts at
    // that end and plays 0, 1, 2, 0, 1, returning 2. Without looping, the rest is silence and the
    // position stays at 3.
    const Case cases[] = {
        {0, 1.0f, false, {1, -1, 2, -2, 3, -3, 0, 0, 0, 0}, 3},
        {1, 0.5f, false, {1, -1, 1.5f, -1.5f, 0, 0, 0, 0, 0, 0}, 3},
        {1, 0.5f, true, {1, -1, 1.5f, -1.5f, 0.5f, -0.5f, 1, -1, 1.5f, -1.5f}, 3},
        {3, 1.0f, true, {1, -1, 2, -2, 3, -3, 1, -1, 2, -2}, 2},
        {3, 1.0f, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.at << (c.loop ? " looping" : ""));
        // Filled with 9 so that samples render leaves unwritten, instead of silencing, show up.
        // Ten floats hold the 5 stereo frames asked for.
        std::vector<float> output(10, 9.0f);
        EXPECT_EQ(SoundPlayer::render(sound, c.at, output.data(), 5, c.gain, c.loop), c.next);
        EXPECT_EQ(output, c.output);
    }
}

TEST(SoundPlayerTest, VolumeMuteAndLoopReachThePlayer)
{
    TemporaryHome home;
    useNullSoundDevice(home);
    const QString path = home.file(QStringLiteral("short.wav"));
    ASSERT_TRUE(writeTestSound(path, 0.3));
    QString error;
    const auto movie = Movie::open(path, &error);
    ASSERT_TRUE(movie) << error.toStdString();
    EXPECT_DOUBLE_EQ(movie->durationInSeconds(), 0.3);
    SoundPlayer* sound = movie->soundPlayer();
    movie->setVolume(0.5f);
    EXPECT_EQ(sound->volume(), 0.5f);
    movie->setMuted(true);
    EXPECT_EQ(sound->volume(), 0.0f);
    movie->setMuted(false);
    EXPECT_EQ(sound->volume(), 0.5f) << "a muted movie keeps its volume";

    movie->setLoop(MovieLoop::Forward);
    EXPECT_TRUE(sound->isLooping());
    movie->setRate(1.0);
    // Longer than the 0.3 s file, so a sound that did not loop would have ended.
    WaitSecs(0.5);
    EXPECT_TRUE(sound->isPlaying()) << "a looping sound goes on past its end";
    movie->setRate(0.0);
    movie->setLoop(MovieLoop::BackAndForth);
    EXPECT_FALSE(sound->isLooping()) << "back and forth, the sound plays its first pass";
}

namespace {

// Sound events over two sounds each, on the null device.
class SoundEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useNullSoundDevice(home);
        for (int i = 0; i < 3; ++i) {
            const QString path = home.file(QStringLiteral("tone%1.wav").arg(i));
            ASSERT_TRUE(writeTestSound(path, 3.0));
            QString error;
            sounds.push_back(Movie::open(path, &error));
            // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
            // three movies without checking them.
            ASSERT_TRUE(sounds.back()) << error.toStdString();
        }
    }

    // Without a payload the descriptor keeps its default, which the tests use for events that have
    // nothing to play.
    GenericEvent soundEvent(const EventItemList<MediaItemInfo>* payload, unsigned firstframe)
    {
        GenericEvent event;
        event.eventype = EventType::Sound;
        event.timing = PayloadTiming::TimeVarying;
        if (payload)
            event.descriptor = makePayload(*payload);
        event.firstframe = firstframe;
        event.enabled = true;
        return event;
    }

    static MediaItemInfo itemFor(Movie* media)
    {
        MediaItemInfo item;
        item.media = media;
        return item;
    }

    const SoundPlayer* player(int i) const { return sounds[i]->soundPlayer(); }

    // Declared before the movies, hence destroyed after them: their files' home outlives the open
    // movies.
    TemporaryHome home;
    std::vector<std::unique_ptr<Movie>> sounds;
};

}  // namespace

TEST_F(SoundEventsTest, SoundsStartOnTheirFirstFrameAndCloseStopsThemAll)
{
    EventItemList<MediaItemInfo> first{{itemFor(sounds[0].get())}};
    EventItemList<MediaItemInfo> second{{itemFor(sounds[1].get()), itemFor(nullptr), itemFor(sounds[2].get())}};
    GenericEvent events[3] = {soundEvent(&first, 0), soundEvent(nullptr, 0), soundEvent(&second, 3)};
    events[1].eventype = EventType::Movie;

    InitGenericEvent(events, 3);
    EXPECT_EQ(DrawSoundEvent(events[0], 0, nullptr, 1, 1 / 60.0, 0, 0), 0);
    EXPECT_TRUE(advances(player(0)));
    // Frame 2 is before the event's first frame 3, yet the null item already counts as one error.
    EXPECT_EQ(DrawSoundEvent(events[2], 2, nullptr, 1, 1 / 60.0, 0, 0), 1) << "a null item is reported";
    EXPECT_TRUE(staysAt(player(1), 0.0)) << "not before its first frame";
    EXPECT_EQ(DrawSoundEvent(events[2], 3, nullptr, 1, 1 / 60.0, 0, 0), 1);
    EXPECT_TRUE(advances(player(1)));
    EXPECT_TRUE(advances(player(2))) << "the items after a null item still start";
    EXPECT_EQ(DrawSoundEvent(events[1], 3, nullptr, 1, 1 / 60.0, 0, 0), 0) << "not a sound event";

    // The movie event without payload between them does not keep the later sounds playing.
    CloseGenericEvent(events, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Closing must both stop and rewind: a sound merely stopped would keep a position above 0.
        EXPECT_EQ(sounds[i]->rate(), 0.0);
        EXPECT_TRUE(staysAt(player(i), 0.0));
    }
    // A sound event without payload is an error, whereas the movie event above, also without one,
    // returned 0.
    GenericEvent empty = soundEvent(nullptr, 0);
    EXPECT_EQ(DrawSoundEvent(empty, 0, nullptr, 1, 1 / 60.0, 0, 0), 1);
}

TEST_F(SoundEventsTest, FixedTimingSoundsAreNotStarted)
{
    EventItemList<MediaItemInfo> payload{{itemFor(sounds[0].get())}};
    GenericEvent event = soundEvent(&payload, 0);
    // Apart from this timing the event matches the one that started its sound on frame 0 in the
    // test above. Being left silent is not an error, so the result is 0.
    event.timing = PayloadTiming::Fixed;
    InitGenericEvent(&event, 1);
    EXPECT_EQ(DrawSoundEvent(event, 0, nullptr, 1, 1 / 60.0, 0, 0), 0);
    EXPECT_TRUE(staysAt(player(0), 0.0));
}
