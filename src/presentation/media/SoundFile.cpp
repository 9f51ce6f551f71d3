/*
 * Decodes a whole sound into one interleaved float buffer held in SoundSamples. A file path goes
 * to libsndfile first and, when that cannot take it, to FFmpeg, whose frames are converted sample
 * by sample and appended. Bytes in memory go to libsndfile alone, which reads them through
 * callbacks sharing one cursor. When a read answers false, the struct may already be partly
 * filled, so its contents mean nothing then.
 */
#include "presentation/media/SoundFile.h"

#include "platform/libraries/FFmpegLibrary.h"
#include "platform/libraries/SndfileLibrary.h"
#include "presentation/media/FFmpegErrors_p.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tp {

namespace {

// Answers false without giving a reason, because readSoundFile() then tries FFmpeg, which reports
// its own.
bool readWithSndfile(const QString& path, SoundSamples& sound)
{
    if (!sndfile().loaded)
        return false;
    SF_INFO info{};
    SNDFILE* file = sndfile().sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!file)
        return false;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    // The buffer is sized by the frame count of the header and then cut to what was really read. A
    // stereo file that announces 1000 frames but yields 900 goes from 2000 floats to 1800, so no
    // silent tail is left.
    sound.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t read = sndfile().sf_readf_float(file, sound.samples.data(), info.frames);
    sound.samples.resize(static_cast<std::size_t>(read) * info.channels);
    sndfile().sf_close(file);
    return info.channels > 0 && info.samplerate > 0;
}

// A file image read by libsndfile through its virtual I/O: a cursor over the bytes.
struct MemoryFile {
    const QByteArray* data = nullptr;
    sf_count_t at = 0;
};

sf_count_t memoryLength(void* file)
{
    return static_cast<MemoryFile*>(file)->data->size();
}

// Any whence other than SEEK_CUR and SEEK_END counts from the beginning. The position just past
// the last byte is allowed: in 100 bytes, -10 from SEEK_END gives 90 and an absolute 100 is
// accepted, while 101 answers -1 and leaves the cursor where it was.
sf_count_t memorySeek(sf_count_t offset, int whence, void* file)
{
    auto* memory = static_cast<MemoryFile*>(file);
    const sf_count_t base = whence == SEEK_CUR ? memory->at : whence == SEEK_END ? memory->data->size() : 0;
    const sf_count_t target = base + offset;
    if (target < 0 || target > memory->data->size())
        return -1;
    memory->at = target;
    return memory->at;
}

// Reads short near the end and answers the bytes really copied: with 100 bytes and the cursor at
// 90, a request for 16 gives 10, and the next one gives 0.
sf_count_t memoryRead(void* destination, sf_count_t count, void* file)
{
    auto* memory = static_cast<MemoryFile*>(file);
    const sf_count_t available = std::max<sf_count_t>(0, memory->data->size() - memory->at);
    const sf_count_t taken = std::min(count, available);
    std::memcpy(destination, memory->data->constData() + memory->at, static_cast<std::size_t>(taken));
    memory->at += taken;
    return taken;
}

// The image is opened with SFM_READ only; this fills the write slot of the callback table and
// reports that nothing was written.
sf_count_t memoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t memoryTell(void* file)
{
    return static_cast<MemoryFile*>(file)->at;
}

// One sample of a decoded frame as a float, whatever its stored format.
float sampleAt(const AVFrame* frame, int channel, int index, int channels)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = ffmpeg().av_sample_fmt_is_planar(format);
    const std::uint8_t* base = planar ? frame->extended_data[channel] : frame->extended_data[0];
    // Planar formats keep one array per channel, packed ones a single array with the channels side
    // by side: in packed stereo, sample 3 of channel 1 is element 3 * 2 + 1 = 7.
    const int at = planar ? index : index * channels + channel;
    // Integer samples are divided by the size of their negative range, so the lowest value becomes
    // -1 and the highest stays just below 1: for U8, 0 gives -1, 128 gives 0 and 255 gives about
    // 0.992. Float samples pass unscaled, and a format not listed here gives silence.
    switch (ffmpeg().av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (base[at] - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const std::int16_t*>(base)[at] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const std::int32_t*>(base)[at] / 2147483648.0);
    case AV_SAMPLE_FMT_S64:
        return static_cast<float>(static_cast<double>(reinterpret_cast<const std::int64_t*>(base)[at]) / 9223372036854775808.0);
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(base)[at];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(base)[at]);
    default: return 0.0f;
    }
}

// Expects sound.channels to be set already, since it fixes both the growth of the buffer and the
// interleaving: 1024 stereo samples add 2048 floats.
void appendFrame(const AVFrame* frame, SoundSamples& sound)
{
    const std::size_t start = sound.samples.size();
    sound.samples.resize(start + static_cast<std::size_t>(frame->nb_samples) * sound.channels);
    float* out = sound.samples.data() + start;
    for (int i = 0; i < frame->nb_samples; ++i)
        for (int c = 0; c < sound.channels; ++c)
            *out++ = sampleAt(frame, c, i, sound.channels);
}

// Owns the FFmpeg objects for one file. They start as null and FFmpeg's free functions accept
// that, so read() can return at any step and leave the cleanup to the destructor.
class AudioTrackReader {
public:
    ~AudioTrackReader()
    {
        ffmpeg().av_packet_free(&packet);
        ffmpeg().av_frame_free(&frame);
        ffmpeg().avcodec_free_context(&codec);
        ffmpeg().avformat_close_input(&format);
    }

    bool read(const QString& path, SoundSamples& sound, QString* error)
    {
        int status = ffmpeg().avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr);
        if (status >= 0)
            status = ffmpeg().avformat_find_stream_info(format, nullptr);
        if (status < 0) {
            *error = QStringLiteral("cannot open '%1': %2").arg(path, ffmpegErrorText(status));
            return false;
        }
        const AVCodec* decoder = nullptr;
        const int stream = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream < 0) {
            error->clear();
            return false;
        }
        codec = ffmpeg().avcodec_alloc_context3(decoder);
        frame = ffmpeg().av_frame_alloc();
        packet = ffmpeg().av_packet_alloc();
        if (!codec || !frame || !packet
            || ffmpeg().avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0
            || (status = ffmpeg().avcodec_open2(codec, decoder, nullptr)) < 0) {
            *error = QStringLiteral("cannot decode the sound of '%1': %2").arg(path, ffmpegErrorText(status));
            return false;
        }
        sound.channels = codec->ch_layout.nb_channels;
        sound.sampleRate = codec->sample_rate;
        sound.samples.clear();
        while (ffmpeg().av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream)
                drain(packet, sound);
            ffmpeg().av_packet_unref(packet);
        }
        // The null packet tells the decoder that the input has ended, so that it hands out the
        // frames it still holds back. Without it the end of the sound could be lost.
        drain(nullptr, sound);
        return sound.channels > 0 && sound.sampleRate > 0;
    }

private:
    // One packet may yield no frame, one or several, so frames are taken until the decoder has
    // none ready. A packet the decoder refuses adds nothing, and reading goes on with the next.
    void drain(const AVPacket* input, SoundSamples& sound)
    {
        if (ffmpeg().avcodec_send_packet(codec, input) < 0)
            return;
        while (ffmpeg().avcodec_receive_frame(codec, frame) == 0) {
            appendFrame(frame, sound);
            ffmpeg().av_frame_unref(frame);
        }
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
};

}  // namespace

bool readSoundData(const QByteArray& data, SoundSamples& sound, QString* error)
{
    if (!sndfile().loaded) {
        *error = sndfile().error;
        return false;
    }
    // The callbacks stand in the order of SF_VIRTUAL_IO's fields. The cursor points at data
    // without copying it, so io, memory and data all have to last until sf_close().
    SF_VIRTUAL_IO io{&memoryLength, &memorySeek, &memoryRead, &memoryWrite, &memoryTell};
    MemoryFile memory{&data, 0};
    SF_INFO info{};
    SNDFILE* file = sndfile().sf_open_virtual(&io, SFM_READ, &info, &memory);
    // No handle exists after a failed open; with null, sf_strerror() describes that last failure.
    if (!file) {
        *error = QString::fromUtf8(sndfile().sf_strerror(nullptr));
        return false;
    }
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t read = info.frames > 0 ? sndfile().sf_readf_float(file, sound.samples.data(), info.frames) : 0;
    sound.samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));
    sndfile().sf_close(file);
    if (info.channels <= 0 || info.samplerate <= 0) {
        *error = QStringLiteral("the sound has no channels or no rate");
        return false;
    }
    return true;
}

bool readSoundFile(const QString& path, SoundSamples& sound, QString* error)
{
    if (readWithSndfile(path, sound))
        return true;
    // The libsndfile attempt may have set channels, rate or samples before it failed, so FFmpeg
    // starts from an empty struct.
    sound = SoundSamples{};
    if (!loadFFmpeg(error))
        return false;
    AudioTrackReader reader;
    return reader.read(path, sound, error);
}

}  // namespace tp
