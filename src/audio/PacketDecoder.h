#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Compressed MP3 or ADTS AAC bytes in, PCM out. FFmpeg's parser cuts frames from the byte stream, the decoder
// turns them into samples, and libswresample brings them to the rate of the first decoded frame (the stream's
// real rate: HE-AAC headers announce half of it). Mono comes out as the same samples on both channels.
class PacketDecoder
{
public:
    enum class Codec { Unknown, Mpeg, Aac };
    enum class Status {
        Ok,
        Unsupported, // no MPEG audio or ADTS frames where they were expected, or no decoder for them
    };
    // Planar samples of both channels at `sampleRate()`; the pointers are valid during the call only.
    using PcmSink = std::function<void(const float *left, const float *right, int frames)>;

    // How far into the stream frames are looked for before it counts as not MPEG audio or ADTS AAC.
    static constexpr std::size_t sniffLimit = 64 * 1024;

    PacketDecoder(Codec hint, PcmSink sink);
    ~PacketDecoder();
    PacketDecoder(const PacketDecoder &) = delete;
    PacketDecoder &operator=(const PacketDecoder &) = delete;

    Status feed(const std::uint8_t *data, std::size_t size);
    // End of the stream: decodes what the parser, the decoder and the resampler still hold.
    void flush();

    int sampleRate() const { return m_outRate; } // 0 until the first frame is decoded
    int sourceChannels() const { return m_sourceChannels; }
    std::int64_t bytesFed() const { return m_bytesFed; } // ID3v2 tags not counted
    std::int64_t framesDecoded() const { return m_framesDecoded; }

    // Frame headers, exposed for the sniffing tests: the frame's length in bytes, or 0 when `p` (at least
    // 7 bytes) does not start a valid MPEG audio frame or ADTS frame. `layer` is 1, 2 or 3.
    static int mpegFrameLength(const std::uint8_t *p, int *layer = nullptr);
    static int adtsFrameLength(const std::uint8_t *p);
    // Length of a whole ID3v2 tag at the start of `p` (at least 10 bytes), 0 when there is none.
    static std::size_t id3TagLength(const std::uint8_t *p);

private:
    Status sniff();
    bool openCodec(int codecId);
    void parse(const std::uint8_t *data, std::size_t size);
    void decodePacket(AVPacket *packet);
    void emitFrame(const AVFrame *frame);
    bool prepareResampler(const AVFrame *frame);
    void emit(const float *left, const float *right, int frames);

    Codec m_hint;
    PcmSink m_sink;
    bool m_decided = false;
    bool m_unsupported = false;
    std::size_t m_skip = 0; // bytes of an ID3v2 tag still to drop
    std::vector<std::uint8_t> m_held; // bytes seen before the codec was known
    std::vector<std::uint8_t> m_padded; // input with FFmpeg's zero padding after it

    AVCodecParserContext *m_parser = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    SwrContext *m_swr = nullptr;
    int m_swrInRate = 0;
    int m_swrInFormat = -1;
    int m_swrInChannels = 0;
    std::uint64_t m_swrInMask = 0;
    std::vector<float> m_convertedLeft, m_convertedRight;

    int m_outRate = 0;
    int m_sourceChannels = 0;
    std::int64_t m_bytesFed = 0;
    std::int64_t m_framesDecoded = 0;
};
