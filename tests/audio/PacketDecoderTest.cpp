/*
 * Feeds encoded bytes to PacketDecoder in small pieces and checks the samples, rate and status
 * that come out, then checks its header parsers on hand-written bytes. The decoding tests share
 * one helper, which feeds until the data ends or a status other than Ok appears, flushes, and only
 * then reads the sample rate. Each call builds its own decoder, so no state passes from one stream
 * to the next.
 */
#include "AudioFixtures.h"

#include "audio/PacketDecoder.h"

#include <gtest/gtest.h>

namespace {

struct Decoded
{
    std::vector<float> stereo;
    int rate = 0;
    PacketDecoder::Status status = PacketDecoder::Status::Ok;
};

Decoded decode(const QByteArray &bytes, PacketDecoder::Codec hint, std::size_t chunk = 1000)
{
    // Declared before the decoder, so it outlives the callback that writes into it by reference.
    Decoded out;
    PacketDecoder decoder(hint, [&](const float *l, const float *r, int frames) {
        for (int i = 0; i < frames; ++i) {
            out.stereo.push_back(l[i]);
            out.stereo.push_back(r[i]);
        }
    });
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    // The last piece is cut to what is left: 2500 bytes at the default size are fed as 1000, 1000
    // and 500. Empty input is never fed and keeps the status Ok.
    for (qsizetype at = 0; at < bytes.size() && out.status == PacketDecoder::Status::Ok; at += qsizetype(chunk))
        out.status = decoder.feed(data + at, std::min<std::size_t>(chunk, std::size_t(bytes.size() - at)));
    decoder.flush();
    out.rate = decoder.sampleRate();
    return out;
}

TEST(PacketDecoder, ALaterRateChangeIsResampledToTheFirstRate)
{
    QTemporaryDir dir;
    // No Xing header and no ID3v2 tag, so that the two files join as one plain run of frames.
    const QByteArray first = fixtures::tone(dir, QStringLiteral("a.mp3"), QStringLiteral("sine=f=440:r=44100:d=2"),
        {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-write_xing"), QStringLiteral("0"),
            QStringLiteral("-id3v2_version"), QStringLiteral("0")});
    const QByteArray second = fixtures::tone(dir, QStringLiteral("b.mp3"), QStringLiteral("sine=f=1000:r=48000:d=2"),
        {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-write_xing"), QStringLiteral("0"),
            QStringLiteral("-id3v2_version"), QStringLiteral("0")});
    const Decoded d = decode(first + second, PacketDecoder::Codec::Mpeg);
    ASSERT_EQ(d.rate, 44100);
    const std::size_t frames = d.stereo.size() / 2;
    // Without resampling, the second tone's 96000 frames would count as 2.18 s and the total would
    // miss the tolerance.
    EXPECT_NEAR(double(frames) / 44100, 4.0, 0.1);
    EXPECT_NEAR(fixtures::zeroCrossingFrequency(d.stereo, 22050, 66150, 44100), 440, 1);
    // Counted back from the end to stay clear of the join. Samples left at 48 kHz would read as
    // 1000 · 44100 / 48000 = 919 Hz here.
    EXPECT_NEAR(fixtures::zeroCrossingFrequency(d.stereo, frames - 66150, frames - 22050, 44100), 1000, 2);
}

TEST(PacketDecoder, SkipsALargeTagAndRefusesWhatIsNotMpegOrAdts)
{
    QTemporaryDir dir;
    // A 100 KB comment: the tag alone is larger than the limit for finding frames.
    const QByteArray tagged = fixtures::tone(dir, QStringLiteral("t.mp3"), QStringLiteral("sine=f=440:d=1"),
        {QStringLiteral("-metadata"), QStringLiteral("comment=") + QString(100000, QLatin1Char('x'))});
    ASSERT_GT(PacketDecoder::id3TagLength(reinterpret_cast<const std::uint8_t *>(tagged.constData())), 100000u);
    const Decoded d = decode(tagged, PacketDecoder::Codec::Unknown, 4096);
    EXPECT_EQ(d.status, PacketDecoder::Status::Ok);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_GT(d.stereo.size(), 2u * 40000);

    // FF FB and the space after it read as a header for a 130-byte frame, but the phrase repeats
    // every 63 bytes, so 130 bytes further on there is no second header.
    QByteArray text;
    while (text.size() < 70000)
        text += "RIFF and other words, but never two frame headers in a row. \xFF\xFB ";
    const Decoded refused = decode(text, PacketDecoder::Codec::Unknown, 4096);
    EXPECT_EQ(refused.status, PacketDecoder::Status::Unsupported);
    EXPECT_TRUE(refused.stereo.empty());
}

TEST(PacketDecoder, FrameHeaders)
{
    const std::uint8_t mp3At128k[] = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0}; // MPEG-1 layer 3, 128 kbit/s, 44.1 kHz
    const std::uint8_t mp2At22k[] = {0xFF, 0xF5, 0x80, 0xC4, 0, 0, 0}; // MPEG-2 layer 2, 64 kbit/s, 22.05 kHz
    const std::uint8_t adts[] = {0xFF, 0xF1, 0x50, 0x80, 0x2E, 0x7F, 0xFC}; // 371-byte ADTS frame
    const std::uint8_t freeFormat[] = {0xFF, 0xFB, 0x00, 0x64, 0, 0, 0};
    int layer = 0;
    // 144 · 128000 / 44100 = 417.96, rounded down. The layer 2 header below gives the same length
    // from 64000 / 22050, so only the layer tells them apart.
    EXPECT_EQ(PacketDecoder::mpegFrameLength(mp3At128k, &layer), 417);
    EXPECT_EQ(layer, 3);
    EXPECT_EQ(PacketDecoder::mpegFrameLength(mp2At22k, &layer), 417);
    EXPECT_EQ(layer, 2);
    // Bitrate index 0 means free format: the header alone gives no length.
    EXPECT_EQ(PacketDecoder::mpegFrameLength(freeFormat), 0);
    // ADTS has the same sync bits but a layer field of 00, which is reserved in MPEG audio.
    EXPECT_EQ(PacketDecoder::mpegFrameLength(adts), 0);
    // The 13-bit length spans bytes 3 to 5: 0x2E · 8 + (0x7F >> 5) = 368 + 3.
    EXPECT_EQ(PacketDecoder::adtsFrameLength(adts), 371);
    EXPECT_EQ(PacketDecoder::adtsFrameLength(mp3At128k), 0);
}

} // namespace
