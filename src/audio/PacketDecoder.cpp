/*
 * Turns arriving chunks of compressed audio into planar stereo float samples for a sink. Until the
 * codec is known, feed collects bytes and sniff drops leading tags, looks for two chained frames
 * and opens the matching decoder; from then on chunks go straight to parse. There the parser cuts
 * packets, decodePacket gets frames out of them, and emitFrame passes samples on directly or
 * through the resampler. The first decoded frame fixes the output rate for the object's life. An
 * unsupported verdict is final, and flush belongs after the last feed.
 */
#include "audio/PacketDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr int fallbackRate = 44100; // a stream that names no rate

int mpegBitrateKbps(int version, int layer, int index)
{
    static constexpr int v1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    };
    static constexpr int v2[2][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    return version == 3 ? v1[layer - 1][index] : v2[layer == 1 ? 0 : 1][index];
}

// Two frames of one kind in a row, the second where the first says it ends: a lone 0xFFF pattern in other
// data is common, two chained ones are not.
template<typename LengthOf>
std::ptrdiff_t findChainedFrames(const std::vector<std::uint8_t> &data, LengthOf lengthOf, bool *needMore)
{
    // Both length functions get at least this many readable bytes; the ADTS one reads up to p[5].
    constexpr std::size_t header = 7;
    for (std::size_t i = 0; i + header <= data.size(); ++i) {
        if (data[i] != 0xFF)
            continue;
        const int length = lengthOf(&data[i]);
        if (length == 0)
            continue;
        // The following header is not fully here yet, so the scan stops at this candidate instead
        // of trying later ones. The caller keeps its bytes and scans again from the start when
        // more arrive.
        if (i + length + header > data.size()) {
            *needMore = true;
            return -1;
        }
        if (lengthOf(&data[i + length]) != 0)
            return std::ptrdiff_t(i);
    }
    return -1;
}

} // namespace

int PacketDecoder::mpegFrameLength(const std::uint8_t *p, int *layerOut)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = 4 - ((p[1] >> 1) & 3);
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Refuses the reserved version, layer and rate values, the free-format bitrate (0), which
    // gives no length, and the invalid one (15). The table lookups below rely on this.
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr int rates[3] = {44100, 48000, 32000};
    // Version 2 halves the version 1 rates and 2.5 quarters them: 44100 becomes 22050 or 11025.
    const int rate = rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = mpegBitrateKbps(version, layer, bitrateIndex) * 1000;
    const int padding = (p[2] >> 1) & 1;
    if (layerOut)
        *layerOut = layer;
    if (layer == 1)
        return (12 * bitrate / rate + padding) * 4;
    // Layer 3 frames of versions 2 and 2.5 hold 576 samples instead of 1152, hence half the
    // factor. Version 1 layer 3 at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes,
    // or 418 with padding.
    const int factor = (layer == 3 && version != 3) ? 72 : 144;
    return factor * bitrate / rate + padding;
}

int PacketDecoder::adtsFrameLength(const std::uint8_t *p)
{
    // The mask takes in the sync bits and the two layer bits, which must be 0 in ADTS.
    // mpegFrameLength refuses that same layer value, so no header passes both checks.
    if (p[0] != 0xFF || (p[1] & 0xF6) != 0xF0)
        return 0;
    if (((p[2] >> 2) & 0xF) > 12)
        return 0;
    // The 13-bit length includes the header, so anything below the 7 bytes of the shortest header
    // is invalid.
    const int length = ((p[3] & 3) << 11) | (p[4] << 3) | (p[5] >> 5);
    return length >= 7 ? length : 0;
}

std::size_t PacketDecoder::id3TagLength(const std::uint8_t *p)
{
    if (std::memcmp(p, "ID3", 3) != 0 || p[3] == 0xFF || p[4] == 0xFF)
        return 0;
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80)
        return 0;
    // Four bytes carry 7 bits each, which is why a set top bit was refused above. Bytes 0, 0, 2, 1
    // mean 257, and the tag takes 267 bytes with its 10-byte header.
    const std::size_t size = (std::size_t(p[6]) << 21) | (std::size_t(p[7]) << 14) | (p[8] << 7) | p[9];
    const bool footer = p[5] & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

PacketDecoder::PacketDecoder(Codec hint, PcmSink sink)
    : m_hint(hint)
    , m_sink(std::move(sink))
{
    // Damaged frames are routine on radio streams, and the program keeps no log.
    static const bool quiet = [] {
        // The log level is global to FFmpeg in the whole process, so setting it once is enough for
        // every decoder.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

// Members may still be null here, when no codec was found or openCodec stopped halfway; whatever
// it did create is released here.
PacketDecoder::~PacketDecoder()
{
    swr_free(&m_swr);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    if (m_parser)
        av_parser_close(m_parser);
}

PacketDecoder::Status PacketDecoder::feed(const std::uint8_t *data, std::size_t size)
{
    if (m_unsupported)
        return Status::Unsupported;
    m_bytesFed += std::int64_t(size);
    if (m_decided) {
        parse(data, size);
        return Status::Ok;
    }
    m_held.insert(m_held.end(), data, data + size);
    return sniff();
}

PacketDecoder::Status PacketDecoder::sniff()
{
    // ID3v2 tags (a file served as a stream) come before the first frame and may hold a picture.
    while (true) {
        // A tag may be longer than the bytes held, so the rest is carried in m_skip: of 100000
        // bytes with 4096 held, 95904 remain for later calls. The loop then looks again, as
        // another tag may follow.
        if (m_skip > 0) {
            const std::size_t drop = std::min(m_skip, m_held.size());
            m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(drop));
            m_skip -= drop;
            m_bytesFed -= std::int64_t(drop); // a tag (cover art included) is not a stream without frames
            if (m_skip > 0)
                return Status::Ok;
        }
        if (m_held.size() < 10)
            return Status::Ok;
        m_skip = id3TagLength(m_held.data());
        if (m_skip == 0)
            break;
    }

    bool needMore = false;
    std::ptrdiff_t at = -1;
    int codecId = AV_CODEC_ID_NONE;
    if (m_hint != Codec::Aac) {
        at = findChainedFrames(
            m_held, [](const std::uint8_t *p) { return mpegFrameLength(p); }, &needMore);
        if (at >= 0) {
            int layer = 3;
            // Called a second time just for the layer, which the search does not return and which
            // picks the decoder.
            mpegFrameLength(&m_held[std::size_t(at)], &layer);
            codecId = layer == 3 ? AV_CODEC_ID_MP3 : layer == 2 ? AV_CODEC_ID_MP2 : AV_CODEC_ID_MP1;
        }
    }
    if (at < 0 && m_hint != Codec::Mpeg) {
        at = findChainedFrames(m_held, adtsFrameLength, &needMore);
        if (at >= 0)
            codecId = AV_CODEC_ID_AAC;
    }
    if (at < 0) {
        // Tags are already gone from the held bytes, so a large cover picture does not use up the
        // limit.
        if (m_held.size() >= sniffLimit) {
            m_unsupported = true;
            return Status::Unsupported;
        }
        return Status::Ok;
    }
    if (!openCodec(codecId)) {
        m_unsupported = true;
        return Status::Unsupported;
    }
    m_decided = true;
    // The swap empties m_held and keeps the bytes alive for the call; parsing starts at the first
    // chained frame, and anything before it is dropped.
    std::vector<std::uint8_t> held;
    held.swap(m_held);
    parse(held.data() + at, held.size() - std::size_t(at));
    return Status::Ok;
}

bool PacketDecoder::openCodec(int codecId)
{
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(codecId));
    if (!codec)
        return false;
    m_parser = av_parser_init(codecId);
    m_codec = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_parser || !m_codec || !m_packet || !m_frame)
        return false;
    m_codec->thread_count = 1;
    return avcodec_open2(m_codec, codec, nullptr) == 0;
}

// The parser keeps an incomplete frame between calls, so one split over two chunks comes out whole
// with the later one. A zero outSize means that more input is needed.
void PacketDecoder::parse(const std::uint8_t *data, std::size_t size)
{
    // The parser reads a little past the end of its input; FFmpeg asks for zeroed padding there.
    m_padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(m_padded.data(), data, size);
    std::memset(m_padded.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    const std::uint8_t *in = m_padded.data();
    int left = int(size);
    while (left > 0) {
        std::uint8_t *out = nullptr;
        int outSize = 0;
        const int used
            = av_parser_parse2(m_parser, m_codec, &out, &outSize, in, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            break;
        in += used;
        left -= used;
        if (outSize > 0) {
            m_packet->data = out;
            m_packet->size = outSize;
            // Decoded at once, because `out` may point into the parser's own buffer, which its
            // next call can overwrite.
            decodePacket(m_packet);
        }
    }
}

void PacketDecoder::decodePacket(AVPacket *packet)
{
    // A packet the decoder refuses is skipped; the next one goes to the same decoder.
    if (avcodec_send_packet(m_codec, packet) < 0)
        return;
    // One packet may give no frame or several, so frames are drawn until the decoder has none
    // left.
    while (avcodec_receive_frame(m_codec, m_frame) == 0) {
        emitFrame(m_frame);
        av_frame_unref(m_frame);
    }
}

// The order follows the data: the parser's last frame goes to the decoder, whose last frames go to
// the resampler, which is emptied last.
void PacketDecoder::flush()
{
    if (!m_decided || m_unsupported)
        return;
    std::uint8_t *out = nullptr;
    int outSize = 0;
    av_parser_parse2(m_parser, m_codec, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (outSize > 0) {
        m_packet->data = out;
        m_packet->size = outSize;
        decodePacket(m_packet);
    }
    // A null packet starts draining. The decoder refuses further packets afterwards, so nothing
    // fed later would be heard.
    decodePacket(nullptr);
    if (m_swr) {
        const int pending = swr_get_out_samples(m_swr, 0);
        if (pending > 0) {
            m_convertedLeft.resize(std::size_t(pending));
            m_convertedRight.resize(std::size_t(pending));
            std::uint8_t *planes[2] = {reinterpret_cast<std::uint8_t *>(m_convertedLeft.data()),
                reinterpret_cast<std::uint8_t *>(m_convertedRight.data())};
            const int got = swr_convert(m_swr, planes, pending, nullptr, 0);
            if (got > 0)
                emit(m_convertedLeft.data(), m_swrInChannels == 1 ? m_convertedLeft.data() : m_convertedRight.data(),
                    got);
        }
    }
}

void PacketDecoder::emitFrame(const AVFrame *frame)
{
    if (frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0)
        return;
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : fallbackRate;
    if (m_outRate == 0)
        m_outRate = rate;
    m_sourceChannels = frame->ch_layout.nb_channels;
    const int channels = frame->ch_layout.nb_channels;
    // Planar float at the output rate needs no conversion and goes out without a copy. While a
    // resampler exists, matching frames go through it too.
    if (frame->format == AV_SAMPLE_FMT_FLTP && rate == m_outRate && channels <= 2 && !m_swr) {
        const auto *left = reinterpret_cast<const float *>(frame->extended_data[0]);
        const auto *right = channels == 2 ? reinterpret_cast<const float *>(frame->extended_data[1]) : left;
        emit(left, right, frame->nb_samples);
        return;
    }
    if (!prepareResampler(frame))
        return;
    // An upper bound that counts samples the resampler still holds; the number really written is
    // `got`.
    const int capacity = swr_get_out_samples(m_swr, frame->nb_samples);
    if (capacity <= 0)
        return;
    m_convertedLeft.resize(std::size_t(capacity));
    m_convertedRight.resize(std::size_t(capacity));
    std::uint8_t *planes[2] = {reinterpret_cast<std::uint8_t *>(m_convertedLeft.data()),
        reinterpret_cast<std::uint8_t *>(m_convertedRight.data())};
    const int got = swr_convert(
        m_swr, planes, capacity, const_cast<const std::uint8_t **>(frame->extended_data), frame->nb_samples);
    if (got > 0)
        emit(m_convertedLeft.data(), channels == 1 ? m_convertedLeft.data() : m_convertedRight.data(), got);
}

bool PacketDecoder::prepareResampler(const AVFrame *frame)
{
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : fallbackRate;
    const int channels = frame->ch_layout.nb_channels;
    // The mask is read for native order alone, since a custom layout keeps a pointer in the same
    // union. Other orders compare as 0.
    const std::uint64_t mask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
    if (m_swr && rate == m_swrInRate && frame->format == m_swrInFormat && channels == m_swrInChannels
        && mask == m_swrInMask)
        return true;
    swr_free(&m_swr);
    // Mono stays one channel here and is copied to both sides afterwards: the resampler's own mono-to-stereo
    // matrix would lower it by 3 dB.
    AVChannelLayout outLayout;
    // Sources with more than two channels are mixed down to stereo by the resampler.
    av_channel_layout_default(&outLayout, channels == 1 ? 1 : 2);
    AVChannelLayout inLayout {}; // zeroed: the copy first frees what its destination holds
    if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0)
        return false;
    // m_swr was freed and nulled above, so this allocates a fresh context instead of reconfiguring
    // an old one.
    const int status = swr_alloc_set_opts2(
        &m_swr, &outLayout, AV_SAMPLE_FMT_FLTP, m_outRate, &inLayout, AVSampleFormat(frame->format), rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (status < 0 || swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return false;
    }
    m_swrInRate = rate;
    m_swrInFormat = frame->format;
    m_swrInChannels = channels;
    m_swrInMask = mask;
    return true;
}

void PacketDecoder::emit(const float *left, const float *right, int frames)
{
    // Counts samples per channel at the output rate, after any resampling, even without a sink.
    m_framesDecoded += frames;
    if (m_sink)
        m_sink(left, right, frames);
}
