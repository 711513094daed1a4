#include "services/RSSPodcastParser.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const QLocale british(QStringLiteral("en_GB"));
const QTimeZone utc(QByteArrayLiteral("UTC"));

QList<PodcastEpisode> read(const QByteArray &feed, int limit = 40)
{
    RSSPodcastParser parser(
        QStringLiteral("Abels tårn"), QStringLiteral("https://img.example/show.jpg"), limit, british, utc);
    parser.parse(feed);
    return parser.episodes();
}

// Shapes real feeds have: CDATA titles, the iTunes namespace, entities, a channel picture, two enclosures,
// items without an address or a title, and element names in capitals.
const QByteArray feed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" xmlns:atom="http://www.w3.org/2005/Atom">
<channel>
  <title>Abels tårn</title>
  <itunes:image href="https://img.example/channel.jpg"/>
  <item>
    <title><![CDATA[ Svarte hull & stjerner ]]></title>
    <description><![CDATA[<p>Om <b>svarte hull</b>.</p>]]></description>
    <pubDate>Tue, 10 Jun 2003 04:00:00 +0000</pubDate>
    <enclosure url=" https://cdn.example/ep1.mp3 " length="1" type="audio/mpeg"/>
    <itunes:duration>3723</itunes:duration>
    <itunes:image href=" https://img.example/ep1.jpg "/>
  </item>
  <item>
    <title>Månen &amp; tidevannet</title>
    <pubDate>Tue, 3 Jun 2003 04:00:00 +0000</pubDate>
    <enclosure url="https://cdn.example/ep2-low.mp3" type="audio/mpeg"/>
    <enclosure url="https://cdn.example/ep2.m4a" type="audio/x-m4a"/>
    <itunes:duration>62:03</itunes:duration>
    <itunes:image href=""/>
  </item>
  <item>
    <title>Del <![CDATA[to]]> av tre</title>
    <pubDate>2003-06-10T04:00:00+0000</pubDate>
    <enclosure url="https://cdn.example/ep3.mp3"/>
    <itunes:duration>1:02:03</itunes:duration>
  </item>
  <item>
    <title>Uten dato</title>
    <pubDate>10/06/2003</pubDate>
    <enclosure url="https://cdn.example/ep4.mp3"/>
    <itunes:duration>ukjent</itunes:duration>
  </item>
  <item>
    <title>Bare tekst, ingen lyd</title>
    <enclosure type="audio/mpeg"/>
  </item>
  <item>
    <title>   </title>
    <enclosure url="https://cdn.example/blank.mp3"/>
  </item>
  <ITEM>
    <Title>STORE BOKSTAVER</Title>
    <PubDate>Wed, 11 Jun 2003 04:00:00 GMT</PubDate>
    <ENCLOSURE url="https://cdn.example/ep5.mp3"/>
    <ITUNES:DURATION>90</ITUNES:DURATION>
    <media:thumbnail url="https://img.example/other.jpg"/>
  </ITEM>
</channel>
</rss>
)";

TEST(FeedReading, ItemsOfARealShapedFeed)
{
    const QList<PodcastEpisode> episodes = read(feed);
    const QString show = QStringLiteral("Abels tårn");
    const QString showArt = QStringLiteral("https://img.example/show.jpg");
    const QList<PodcastEpisode> expected {
        {show, "Svarte hull & stjerner", "https://cdn.example/ep1.mp3", "10 Jun 2003", 3723,
            "https://img.example/ep1.jpg"},
        {show, "Månen & tidevannet", "https://cdn.example/ep2.m4a", "3 Jun 2003", 3723, showArt},
        {show, "Del to av tre", "https://cdn.example/ep3.mp3", "10 Jun 2003", 3723, showArt},
        {show, "Uten dato", "https://cdn.example/ep4.mp3", "", 0, showArt},
        {show, "STORE BOKSTAVER", "https://cdn.example/ep5.mp3", "11 Jun 2003", 90, showArt},
    };
    EXPECT_EQ(episodes, expected);
}

TEST(FeedReading, ACutFeedKeepsTheItemsBeforeTheCut)
{
    const qsizetype cut = feed.indexOf("<ITEM>") + 40;
    const QList<PodcastEpisode> episodes = read(feed.left(cut));
    ASSERT_EQ(episodes.size(), 4);
    EXPECT_EQ(episodes.last().title, QStringLiteral("Uten dato"));

    // Malformed XML stops the reading where it is.
    QByteArray broken = feed;
    broken.replace("<title>Uten dato</title>", "<title>Uten &nbsp; dato</title>");
    EXPECT_EQ(read(broken).size(), 3);
}

TEST(FeedReading, TheLimitKeepsTheFirstItemsInFeedOrder)
{
    QByteArray many = "<rss><channel>";
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 3)
            many += "<item><title>No audio</title></item>";
        many += QStringLiteral("<item><title>Episode %1</title><enclosure url=\"https://cdn.example/%1.mp3\"/></item>")
                    .arg(i)
                    .toUtf8();
    }
    many += "</channel></rss>";
    const QList<PodcastEpisode> episodes = read(many);
    ASSERT_EQ(episodes.size(), 40);
    EXPECT_EQ(episodes.first().title, QStringLiteral("Episode 0"));
    EXPECT_EQ(episodes.last().title, QStringLiteral("Episode 39"));
    EXPECT_TRUE(read(many, 0).isEmpty());
}

TEST(FeedReading, PublicationDatesInThreeFormsShownInTheListenersStyle)
{
    struct DateCase
    {
        const char *text;
        const char *locale;
        const char *zone;
        const char *shown;
    };
    const DateCase cases[] = {
        {"Tue, 10 Jun 2003 04:00:00 +0000", "en_GB", "UTC", "10 Jun 2003"},
        {"Tue, 10 Jun 2003 04:00:00 +0000", "en_US", "UTC", "Jun 10, 2003"},
        {"Tue, 10 Jun 2003 04:00:00 +0000", "nb_NO", "Europe/Oslo", "10. jun. 2003"},
        {"Tue, 10 Jun 2003 04:00:00 +0000", "en_US", "America/Los_Angeles", "Jun 9, 2003"},
        {"  Tue, 3 Jun 2003 23:30:00 -0100\n", "en_GB", "UTC", "4 Jun 2003"},
        {"2003-06-10T04:00:00+0000", "en_GB", "UTC", "10 Jun 2003"},
        {"Wed, 11 Jun 2003 04:00:00 GMT", "en_GB", "UTC", "11 Jun 2003"},
        {"10/06/2003", "en_GB", "UTC", ""},
        {"Tue, 10 Jun 2003", "en_GB", "UTC", ""},
        {"Tue, 10 Jun 2003 04:00:00 +0000 (UTC)", "en_GB", "UTC", ""},
        {"tirsdag 10. juni 2003", "nb_NO", "UTC", ""},
        {"", "en_GB", "UTC", ""},
    };
    for (const DateCase &c : cases) {
        EXPECT_EQ(RSSPodcastParser::formatPubDate(
                      QString::fromUtf8(c.text), QLocale(QString::fromLatin1(c.locale)), QTimeZone(c.zone)),
            QString::fromUtf8(c.shown))
            << c.text << " in " << c.locale << ", " << c.zone;
    }
}

TEST(FeedReading, DurationsInSecondsOrClockForms)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<const char *, double> cases[] = {
        {"3723", 3723},
        {"62:03", 3723},
        {"1:02:03", 3723},
        {" 01:02:03\n", 3723},
        {"1.5", 1.5},
        {"+60", 60},
        {"0x10", 16},
        {"1e3", 1000},
        {"inf", infinity},
        {"-5", 0},
        {"nan", 0},
        {"nan:5", 0},
        {"1:2:3:4", 0},
        {"1: 30", 0},
        {"1:xx:30", 90},
        {"::90::", 0},
        {"-1:30", -30},
        {"abc", 0},
        {"", 0},
        {"1,5", 0},
    };
    for (const auto &[text, seconds] : cases)
        EXPECT_EQ(RSSPodcastParser::parseDuration(QString::fromLatin1(text)), seconds) << '"' << text << '"';
}

} // namespace
