// libFuzzer target: arbitrary bytes through ICY stripping, metadata parsing and the FFmpeg packet path. The
// first three bytes choose the metadata interval, the codec hint and the chunk size; the rest is the stream.

#include "audio/IcyMetadata.h"
#include "audio/PacketDecoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int metaInt = data[0] % 4 == 0 ? 0 : 1 + (data[0] * 131) % 16384;
    const auto hint = PacketDecoder::Codec(data[1] % 3);
    const std::size_t chunk = 1 + std::size_t(data[2]) * 37;
    data += 3;
    size -= 3;

    parseIcyMetaInt(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 24))));
    parseIcyMetaBuffer(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));

    IcyMetadataStripper stripper(metaInt);
    double sum = 0;
    PacketDecoder decoder(hint, [&](const float *left, const float *right, int frames) {
        for (int i = 0; i < frames; ++i)
            sum += double(left[i]) + double(right[i]);
    });
    qsizetype titles = 0;
    for (std::size_t at = 0; at < size; at += chunk) {
        const QByteArrayView piece(reinterpret_cast<const char *>(data + at), qsizetype(std::min(chunk, size - at)));
        const QByteArray audio
            = stripper.stripIcyMetadata(piece, [&](const QString &title) { titles += title.size(); });
        if (decoder.feed(reinterpret_cast<const std::uint8_t *>(audio.constData()), std::size_t(audio.size()))
            == PacketDecoder::Status::Unsupported)
            break;
    }
    decoder.flush();
    if (std::isnan(sum) && titles < 0)
        std::abort();
    return 0;
}
