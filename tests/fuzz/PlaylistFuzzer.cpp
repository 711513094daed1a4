#include "engine/RadioBrowserClient.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads the input as an M3U and as a PLS body. An entry, when one is found, must be a valid http(s) URL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool isPls : {false, true}) {
        const auto url = RadioBrowserClient::firstStreamInPlaylist(body, isPls);
        if (!url)
            continue;
        const QString scheme = url->scheme().toLower();
        if (!url->isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            std::fprintf(stderr, "the %s entry is no http(s) URL: %s\n", isPls ? "PLS" : "M3U",
                url->toString().toUtf8().constData());
            std::abort();
        }
    }
    return 0;
}
