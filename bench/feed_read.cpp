// Reading a large podcast feed (3,000 items, ~4 MB, the size of a long-running daily show) into episodes, against a
// bare tokenising pass of QXmlStreamReader over the same bytes in the same run: median time over interleaved rounds,
// with the store's limit of 40 episodes and with every item kept (each one's date read and written through ICU).

#include "services/RSSPodcastParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int itemCount = 3'000;
constexpr int rounds = 15;

QByteArray makeFeed()
{
    // About 1 KB of text per item (34 characters × 30), inside CDATA so that its HTML tags reach
    // the readers as text and not as elements.
    const QByteArray description = "<![CDATA[<p>" + QByteArray("Samtale om vitenskap, rom og tid. ").repeated(30)
        + "</p><ul><li>Lenke</li></ul>]]>";
    QByteArray feed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel><title>Show</title>)";
    const char *days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int i = 0; i < itemCount; ++i) {
        // Each arg() call fills all places of the lowest marker left, so the order of the calls
        // must follow the numbers, and the description must hold no marker of its own. Durations
        // alternate between 1:02:03 and 3723, the same length in two notations (3600 + 120 + 3
        // seconds), and the day wraps after 28 items.
        feed += QStringLiteral(
            "<item><title><![CDATA[Episode %1: Om svarte hull]]></title>"
            "<description>%2</description>"
            "<pubDate>%3, %4 Jun 2003 04:00:00 +0000</pubDate>"
            "<guid isPermaLink=\"false\">id-%1</guid>"
            "<enclosure url=\"https://cdn.example.net/ep/%1.mp3\" length=\"1234567\" type=\"audio/mpeg\"/>"
            "<itunes:duration>%5</itunes:duration>"
            "<itunes:image href=\"https://img.example.net/ep/%1.jpg\"/></item>\n")
                    .arg(i)
                    .arg(QString::fromUtf8(description))
                    .arg(QLatin1String(days[i % 7]))
                    .arg(1 + i % 28)
                    .arg(i % 2 ? QStringLiteral("3723") : QStringLiteral("1:02:03"))
                    .toUtf8();
    }
    feed += "</channel></rss>\n";
    return feed;
}

// Works on a copy, so the caller's samples keep their order. The list must not be empty; with 15
// rounds it returns the eighth smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int bareTokens(const QByteArray &feed)
{
    QXmlStreamReader reader(feed);
    reader.setNamespaceProcessing(false);
    int elements = 0;
    // atEnd() also turns true on a parse error, so broken input ends the loop early; main() checks
    // the count. The fixture has 24,003 elements: eight per item, plus rss, channel and the show's
    // title.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return elements;
}

// Builds a new parser for each call, so its construction is part of the time and no episode
// carries over from the round before.
qsizetype episodes(const QByteArray &feed, int limit)
{
    RSSPodcastParser parser(QStringLiteral("Show"), QString(), limit, QLocale(QStringLiteral("nb_NO")),
        QTimeZone(QByteArrayLiteral("Europe/Oslo")));
    parser.parse(feed);
    return parser.episodes().size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray feed = makeFeed();
    std::vector<double> bareMs, storeLimitMs, allMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        if (bareTokens(feed) < itemCount)
            qFatal("fixture did not tokenise");
        bareMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        // A count of exactly 40 out of 3,000 items shows that the limit was applied.
        if (episodes(feed, 40) != 40)
            qFatal("limit run read the wrong count");
        storeLimitMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        if (episodes(feed, itemCount) != itemCount)
            qFatal("full run read the wrong count");
        allMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // The divisor of both ratios, so the machine's speed shifts them less than it shifts the
    // milliseconds.
    const double bare = median(bareMs);
    std::printf("feed_read: %d items, %.1f MB; medians of %d rounds\n", itemCount, double(feed.size()) / 1e6, rounds);
    std::printf("  QXmlStreamReader tokens only   %8.2f ms\n", bare);
    std::printf(
        "  RSSPodcastParser, limit 40     %8.2f ms   ratio %5.2f\n", median(storeLimitMs), median(storeLimitMs) / bare);
    std::printf("  RSSPodcastParser, every item   %8.2f ms   ratio %5.2f\n", median(allMs), median(allMs) / bare);
    return 0;
}
