/*
 * Decodes the best audio stream of a file into interleaved 16-bit stereo at the requested rate.
 * Packets go from the demuxer to the decoder, whose frames pass through a resampler built from the
 * first frame and are appended to one buffer. At the end the decoder and then the resampler are
 * drained, and the result is cut to the stream's duration. A file that cannot be opened, a decoder
 * error or an empty result gives nullopt, while a packet the decoder refuses is skipped.
 */
#include "audio/AudioFileDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace {

// The FFmpeg release functions take the address of a pointer and null it; these deleters give them
// their own copy of it.
struct FormatCloser
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketFreer
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameFreer
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct SwrFreer
{
    void operator()(SwrContext *s) const { swr_free(&s); }
};

// Good for one run: run() moves the samples out and leaves the decoder drained.
class Decoding
{
public:
    Decoding(int rate)
        : m_rate(rate)
    {}

    std::optional<DecodedAudio> run(const QString &path)
    {
        AVFormatContext *raw = nullptr;
        if (avformat_open_input(&raw, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
            return std::nullopt;
        // Owned only from here on, as a failed avformat_open_input frees the context itself.
        m_format.reset(raw);
        if (avformat_find_stream_info(raw, nullptr) < 0)
            return std::nullopt;
        const AVCodec *codec = nullptr;
        const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec)
            return std::nullopt;
        m_codec.reset(avcodec_alloc_context3(codec));
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), raw->streams[stream]->codecpar) < 0
            || avcodec_open2(m_codec.get(), codec, nullptr) < 0)
            return std::nullopt;

        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        if (!packet || !m_frame)
            return std::nullopt;
        m_out.sampleRate = m_rate;
        while (av_read_frame(raw, packet.get()) >= 0) {
            const bool ours = packet->stream_index == stream;
            // Packets of other streams, such as cover art, count as handled. Every packet is
            // unreferenced before a failure returns, as av_read_frame hands over a new reference
            // each time.
            const bool ok = !ours || decode(packet.get());
            av_packet_unref(packet.get());
            if (!ok)
                return std::nullopt;
        }
        // A null packet switches the decoder to draining, which delivers the frames it still holds
        // back.
        if (!decode(nullptr))
            return std::nullopt;
        // Null input drains the samples held in the resampler. There is no resampler if no frame
        // was ever decoded.
        if (m_swr)
            convert(nullptr, 0);
        // The demuxer skips the encoder's priming but hands over the padding of the last frame; the stream's
        // duration (from the edit list) says where the sound ends.
        const AVStream *audio = raw->streams[stream];
        if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0) {
            // Converts the duration to output frames: 441000 ticks of 1/44100 s are 10 s, or
            // 480000 frames at 48 kHz. Longer output is cut to that; shorter output is not padded.
            const auto exact = std::size_t(av_rescale_q(audio->duration, audio->time_base, AVRational{1, m_rate}));
            if (exact > 0 && exact < m_out.frames())
                m_out.samples.resize(exact * 2);
        }
        if (m_out.samples.empty())
            return std::nullopt;
        // The explicit move is needed because a member would otherwise be copied into the
        // optional.
        return std::move(m_out);
    }

private:
    bool decode(const AVPacket *packet)
    {
        if (avcodec_send_packet(m_codec.get(), packet) < 0 && packet)
            return true; // a damaged packet is skipped
        // One packet may yield no frame or several. EAGAIN means the decoder wants more input, and
        // EOF that draining is complete.
        while (true) {
            const int result = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            if (!m_swr && !makeResampler(m_frame.get()))
                return false;
            convert(const_cast<const uint8_t **>(m_frame->extended_data), m_frame->nb_samples);
            av_frame_unref(m_frame.get());
        }
    }

    bool makeResampler(const AVFrame *frame)
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout input {}; // zeroed: the copy first frees what its destination holds
        if (av_channel_layout_copy(&input, &frame->ch_layout) < 0)
            return false;
        // A layout that gives only a channel count gets the default layout for that count, so the
        // resampler knows how to mix it to stereo.
        if (input.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&input, input.nb_channels);
        SwrContext *swr = nullptr;
        const int made = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, m_rate, &input,
                                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        if (made < 0 || !swr)
            return false;
        m_swr.reset(swr);
        // A mono file plays at unity gain on both sides rather than 3 dB down.
        if (frame->ch_layout.nb_channels == 1) {
            // One weight per output side for the single input channel. It has to be set before
            // swr_init, which builds the mix from it.
            const double matrix[2] = {1.0, 1.0};
            swr_set_matrix(swr, matrix, 1);
        }
        return swr_init(swr) >= 0;
    }

    // Grows the buffer by the most the resampler may return, converts in place, then shrinks it to
    // what was made. 1024 frames at 44.1 kHz become about 1115 at 48 kHz, varying with what the
    // resampler holds back.
    void convert(const uint8_t **input, int frames)
    {
        const int room = swr_get_out_samples(m_swr.get(), frames);
        if (room <= 0)
            return;
        const std::size_t at = m_out.samples.size();
        m_out.samples.resize(at + std::size_t(room) * 2);
        uint8_t *out = reinterpret_cast<uint8_t *>(m_out.samples.data() + at);
        const int made = swr_convert(m_swr.get(), &out, room, input, frames);
        // An error counts as no frames, which removes the reserved room again and keeps the
        // earlier samples.
        m_out.samples.resize(at + std::size_t(std::max(made, 0)) * 2);
    }

    int m_rate;
    DecodedAudio m_out;
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    std::unique_ptr<SwrContext, SwrFreer> m_swr;
};

} // namespace

std::optional<DecodedAudio> decodeAudioFile(const QString &path, int sampleRate)
{
    return Decoding(sampleRate).run(path);
}
