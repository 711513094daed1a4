#include "engine/RadioBrowserClient.h"
#include "base/TextUtil.h"
#include "services/PodcastSearchClient.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads the input as a station directory answer and as a podcast catalogue answer. Every station kept must be
// playable, named, trimmed and there once (by its stream key), with at most three trimmed tags; every show kept
// must have a trimmed title and feed address, each feed once without regard to case.

namespace {

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

void checkStations(const QList<RadioStation> &stations)
{
    QSet<QString> keys;
    for (const RadioStation &station : stations) {
        if (!station.url())
            fail("a station that cannot be played", station.streamURL);
        if (station.streamURL != station.streamURL.trimmed())
            fail("an untrimmed stream address", station.streamURL);
        if (station.name.isEmpty() || station.name != station.name.trimmed())
            fail("an empty or untrimmed name", station.name);
        if (station.faviconURL != station.faviconURL.trimmed())
            fail("an untrimmed logo address", station.faviconURL);
        if (station.isFavorite || !station.fallbackURLs.isEmpty())
            fail("a directory station that is a favourite or has fallbacks", station.name);
        const QString key = text::stationKey(station.streamURL);
        if (keys.contains(key))
            fail("a stream address twice", station.streamURL);
        keys.insert(key);
        if (!station.tags.isEmpty()) {
            const QStringList tags = station.tags.split(QStringLiteral(", "));
            if (tags.size() > 3)
                fail("more than three tags", station.tags);
            for (const QString &tag : tags) {
                if (tag.isEmpty() || tag != tag.trimmed())
                    fail("an empty or untrimmed tag", station.tags);
            }
        }
    }
}

void checkShows(const QList<PodcastShow> &shows)
{
    QSet<QString> feeds;
    for (const PodcastShow &show : shows) {
        if (show.title.isEmpty() || show.title != show.title.trimmed())
            fail("an empty or untrimmed show title", show.title);
        if (show.feedURL.isEmpty() || show.feedURL != show.feedURL.trimmed())
            fail("an empty or untrimmed feed address", show.feedURL);
        if (feeds.contains(show.id()))
            fail("a feed twice", show.feedURL);
        feeds.insert(show.id());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto stations = RadioBrowserClient::decodeStations(body))
        checkStations(*stations);
    if (const auto shows = PodcastSearchClient::showsFromAnswer(body))
        checkShows(*shows);
    return 0;
}
