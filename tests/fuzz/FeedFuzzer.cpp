#include "services/FeedText.h"
#include "services/RSSPodcastParser.h"

#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads the input as a show's feed. Every episode kept must have a trimmed, non-empty title and audio address, a
// duration that is a number, and a picture that is the item's own or the show's; never more than the limit. The
// input read as a duration text must give a number, never NaN, and one not below 0 when it holds no colon (only
// the clock forms add up signed pieces). The feed's bytes always decode to whole UTF-16 text.

namespace {

void fail(const char *what, const PodcastEpisode &episode)
{
    std::fprintf(stderr, "%s: title \"%s\", audio \"%s\", duration %g, artwork \"%s\"\n", what,
        episode.title.toUtf8().constData(), episode.audioURL.toUtf8().constData(), episode.durationSeconds,
        episode.artworkURL.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto feed = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QString showTitle = QStringLiteral("Show");
    static const QString showArtwork = QStringLiteral("https://img.example/show.jpg");
    constexpr int limit = 3;
    RSSPodcastParser parser(showTitle, showArtwork, limit, QLocale(QStringLiteral("en_GB")), QTimeZone("UTC"));
    parser.parse(feed);
    if (parser.episodes().size() > limit) {
        std::fprintf(stderr, "%lld episodes over a limit of %d\n", qlonglong(parser.episodes().size()), limit);
        std::abort();
    }
    for (const PodcastEpisode &episode : parser.episodes()) {
        if (episode.showTitle != showTitle)
            fail("another show title", episode);
        if (episode.title.isEmpty() || episode.title != episode.title.trimmed())
            fail("an empty or untrimmed title", episode);
        if (episode.audioURL.isEmpty() || episode.audioURL != episode.audioURL.trimmed())
            fail("an empty or untrimmed audio address", episode);
        if (std::isnan(episode.durationSeconds))
            fail("a duration that is not a number", episode);
        if (episode.artworkURL.isEmpty() || episode.artworkURL != episode.artworkURL.trimmed())
            fail("an empty or untrimmed picture", episode);
    }

    // Whatever the bytes, their text is whole UTF-16: each bad sequence became U+FFFD, none a lone surrogate.
    if (const std::optional<QString> text = feedText(feed); text && !text->isValidUtf16()) {
        std::fprintf(stderr, "a decoded feed text with a lone surrogate\n");
        std::abort();
    }

    const QString durationText = QString::fromUtf8(feed);
    const double duration = RSSPodcastParser::parseDuration(durationText);
    if (std::isnan(duration)) {
        std::fprintf(stderr, "a duration text that gives NaN\n");
        std::abort();
    }
    if (duration < 0 && !durationText.contains(QLatin1Char(':'))) {
        std::fprintf(stderr, "a duration text without a colon that gives %g\n", duration);
        std::abort();
    }
    return 0;
}
