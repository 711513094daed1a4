/*
 * Passes feeds held in memory as bytes through RSSPodcastParser and compares the episodes that
 * come out. One group of tests covers which items count, how their fields are filled and where
 * reading stops; another covers bytes that are damaged or written in other encodings. Dates and
 * durations are also checked directly through the parser's static functions. Small builders make
 * numbered feeds, so that a test can spoil one item and see that its neighbours survive.
 */
#include "services/RSSPodcastParser.h"
#include "support/QtPrinters.h"

#include <QStringEncoder>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A fixed locale and zone keep the expected dates independent of the machine that runs the tests.
const QLocale british(QStringLiteral("en_GB"));
const QTimeZone utc(QByteArrayLiteral("UTC"));

// Uses a new parser for each feed, so nothing carries over between reads. The show title and
// picture given here end up in the episodes; the picture serves where an item has none of its own.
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
    // Seven items give five episodes, because the one without an address and the one with a blank
    // title are left out. Of two enclosures the later one is used. An empty picture address falls
    // back to the show's picture, not to the channel's. The prefixes "media" and "ITUNES" are not
    // declared in the feed, so a reader that insists on declared namespaces would stop at the last
    // item.
    const QList<PodcastEpisode> episodes = read(feed);
    const QString show = QStringLiteral("Abels tårn");
    const QString showArt = QStringLiteral("https://img.example/show.jpg");
    // The three clock forms mean the same length: 62 * 60 + 3 = 3723 and 3600 + 2 * 60 + 3 = 3723.
    // A duration that is not a number gives 0 and an unreadable date gives an empty text; neither
    // costs the item.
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
    // Forty bytes on from the start of the item falls inside its closing title tag. Its enclosure
    // has not been reached, so the fifth episode is missing and the four before it remain.
    const qsizetype cut = feed.indexOf("<ITEM>") + 40;
    const QList<PodcastEpisode> episodes = read(feed.left(cut));
    ASSERT_EQ(episodes.size(), 4);
    EXPECT_EQ(episodes.last().title, QStringLiteral("Uten dato"));

    // Malformed XML stops the reading where it is.
    QByteArray broken = feed;
    // XML knows no "nbsp" entity unless a DTD declares it. The error lies in the fourth item, so
    // the three finished ones stay and the valid item after it is not read.
    broken.replace("<title>Uten dato</title>", "<title>Uten &nbsp; dato</title>");
    EXPECT_EQ(read(broken).size(), 3);
}

TEST(FeedReading, TheLimitKeepsTheFirstItemsInFeedOrder)
{
    QByteArray many = "<rss><channel>";
    for (int i = 0; i < 100; ++i) {
        // Puts an item without audio before episodes 3, 13, 23 and so on, to show that the limit
        // counts kept episodes and not items. Counting items would end at Episode 35, since four
        // of the first 40 have no audio.
        if (i % 10 == 3)
            many += "<item><title>No audio</title></item>";
        // One arg call fills both places marked %1, the title and the address.
        many += QStringLiteral("<item><title>Episode %1</title><enclosure url=\"https://cdn.example/%1.mp3\"/></item>")
                    .arg(i)
                    .toUtf8();
    }
    many += "</channel></rss>";
    const QList<PodcastEpisode> episodes = read(many);
    ASSERT_EQ(episodes.size(), 40);
    EXPECT_EQ(episodes.first().title, QStringLiteral("Episode 0"));
    EXPECT_EQ(episodes.last().title, QStringLiteral("Episode 39"));
    // A limit of 0 means no episodes, not an unlimited number.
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
    // The day shown is the one in the listener's zone: 04:00 UTC is still 21:00 on 9 June in Los
    // Angeles, and 23:30 at -0100 is 00:30 UTC on the next day. Blanks around the text are
    // accepted. A date without a time, with a trailing remark or in words gives an empty text
    // instead of a guess.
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
    // A part that is not a number drops out without holding its place: "1:xx:30" is read like
    // "1:30" and gives 90, not 3630. A lone negative number becomes 0, but in clock form the sign
    // stays with its part, so "-1:30" is -60 + 30 = -30. More than three parts give 0, and so does
    // a decimal comma.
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
    // The comparison is exact. Infinity equals itself and passes; NaN would equal nothing, so
    // those rows expect a plain 0.
    for (const auto &[text, seconds] : cases)
        EXPECT_EQ(RSSPodcastParser::parseDuration(QString::fromLatin1(text)), seconds) << '"' << text << '"';
}

// A feed of `count` items titled "Episode <n>", written as bytes; `title` may give an item other title bytes.
QByteArray numberedFeed(int count, const std::function<QByteArray(int)> &title, const QByteArray &prolog = {})
{
    QByteArray feed = prolog + "<rss><channel><title>Show</title>";
    for (int i = 1; i <= count; ++i) {
        // Calling an empty std::function throws, so it is tested first; this lets a caller pass {}
        // for plain titles. Empty bytes from the function also select the numbered title.
        const QByteArray text = title ? title(i) : QByteArray();
        feed += "<item><title>" + (text.isEmpty() ? "Episode " + QByteArray::number(i) : text)
            + "</title><enclosure url=\"https://cdn.example/" + QByteArray::number(i) + ".mp3\"/></item>\n";
    }
    return feed + "</channel></rss>\n";
}

QStringList titlesOf(const QList<PodcastEpisode> &episodes)
{
    QStringList titles;
    for (const PodcastEpisode &episode : episodes)
        titles.append(episode.title);
    return titles;
}

TEST(FeedEncoding, AStrayByteCostsOnlyItself)
{
    // A Windows-1252 apostrophe in a feed that says it is UTF-8.
    const QByteArray feed = numberedFeed(
        200, [](int i) { return i == 151 ? QByteArray("World\x92s best") : QByteArray(); },
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        "\n");
    // The limit is raised to 200 because the default of 40 would end before the bad byte.
    // Positions count from 0, so item 151 is at 150.
    const QList<PodcastEpisode> episodes = read(feed, 200);
    ASSERT_EQ(episodes.size(), 200);
    EXPECT_EQ(episodes.at(149).title, QStringLiteral("Episode 150"));
    EXPECT_EQ(episodes.at(150).title, QStringLiteral("World\uFFFDs best"));
    EXPECT_EQ(episodes.at(151).title, QStringLiteral("Episode 152"));
    EXPECT_EQ(episodes.last().audioURL, QStringLiteral("https://cdn.example/200.mp3"));
}

TEST(FeedEncoding, EachBadSequenceBecomesOneReplacementCharacter)
{
    struct BadBytes
    {
        const char *name;
        QByteArray title;
        const char16_t *shown;
    };
    // A sequence that starts well but is cut short counts as one, so E2 80 gives a single
    // replacement character. Where the second byte cannot follow the first, the bytes count one by
    // one: the encoded surrogate gives three and the overlong slash two. The cut must not swallow
    // what comes next either, be it a blank, a letter or markup.
    const BadBytes cases[] = {
        {"cut three-byte sequence in CDATA", "<![CDATA[Verdens\xE2\x80 beste]]>", u"Verdens\uFFFD beste"},
        {"cut four-byte sequence before markup", "Smil \xF0\x9F\x98<![CDATA[!]]>", u"Smil \uFFFD!"},
        {"Latin-1 letter", "Caf\xE9 Oslo", u"Caf\uFFFD Oslo"},
        {"two stray bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "A\xED\xA0\x80Z", u"A\uFFFD\uFFFD\uFFFDZ"},
        {"overlong slash", "A\xC0\xAFZ", u"A\uFFFD\uFFFDZ"},
        {"valid neighbours", "\xC3\xA6\xFF\xC3\xB8", u"æ\uFFFDø"},
    };
    for (const BadBytes &c : cases) {
        // These feeds have no prolog, so XML's default of UTF-8 applies. The bad title stands
        // between two good ones, which shows that reading goes on after it.
        const QList<PodcastEpisode> episodes
            = read(numberedFeed(3, [&](int i) { return i == 2 ? c.title : QByteArray(); }));
        EXPECT_EQ(titlesOf(episodes), (QStringList {"Episode 1", QString::fromUtf16(c.shown), "Episode 3"})) << c.name;
    }

    // A feed that ends inside a character keeps its items, too.
    EXPECT_EQ(read(numberedFeed(2, {}) + "\xE2\x80").size(), 2);
}

TEST(FeedEncoding, DeclaredAndDetectedEncodingsAreDecoded)
{
    // Names the encoding but converts nothing: the caller supplies title bytes already written in
    // it. The rest of the feed is ASCII.
    const auto declared = [](const char *encoding, const QByteArray &title) {
        return numberedFeed(
            1, [&](int) { return title; }, QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n");
    };
    // The same feed written in a UTF-16 or UTF-32 form, with or without a byte-order mark.
    const QString plain = QString::fromUtf8(declared("UTF-16", "Smørbrød \xF0\x9F\x8E\xA7"));
    // Encodes the finished text, declaration included. The UTF-32 case therefore still says UTF-16
    // in its prolog, and the byte-order mark has to win over that.
    const auto wide = [&](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(plain));
    };
    struct EncodingCase
    {
        const char *name;
        QByteArray feed;
        const char16_t *title;
    };
    // Several rows use bytes that mean different things in related encodings: 0x80 is the euro
    // sign in Windows-1252, while ISO-8859-15 has it at 0xA4. In the broken Shift_JIS pair both
    // bytes are replaced, and the letter after them is still read correctly.
    const EncodingCase cases[] = {
        {"Windows-1252", declared("windows-1252", "World\x92s \x80 caf\xE9"), u"World’s € café"},
        {"ISO-8859-1", declared("ISO-8859-1", "Caf\xE9 \xE6\xF8\xE5"), u"Café æøå"},
        {"ISO-8859-15", declared("iso-8859-15", "\xA4 \xBD"), u"€ œ"},
        {"KOI8-R", declared("KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4"), u"Привет"},
        {"Shift_JIS", declared("Shift_JIS", "\x82\xA0\x82\xA2"), u"あい"},
        {"Shift_JIS with a broken pair", declared("Shift_JIS", "\x82\xA0\x82\xFF\x82\xA2"), u"あ\uFFFD\uFFFDい"},
        {"single-quoted, lower case",
            numberedFeed(
                1, [](int) { return QByteArray("Caf\xE9"); }, "<?xml version='1.0' encoding='iso-8859-1'?>"),
            u"Café"},
        {"UTF-8 mark", "\xEF\xBB\xBF" + declared("UTF-8", "Bl\xC3\xA5"), u"Blå"},
        {"UTF-16LE mark", wide(QStringConverter::Utf16LE, true), u"Smørbrød 🎧"},
        {"UTF-16BE mark", wide(QStringConverter::Utf16BE, true), u"Smørbrød 🎧"},
        {"UTF-16LE, no mark", wide(QStringConverter::Utf16LE, false), u"Smørbrød 🎧"},
        {"UTF-16BE, no mark", wide(QStringConverter::Utf16BE, false), u"Smørbrød 🎧"},
        {"UTF-32LE mark", wide(QStringConverter::Utf32LE, true), u"Smørbrød 🎧"},
    };
    for (const EncodingCase &c : cases)
        EXPECT_EQ(titlesOf(read(c.feed)), QStringList {QString::fromUtf16(c.title)}) << c.name;

    // A lone surrogate, in UTF-16 or spelt in UTF-7, is a bad sequence like any other.
    EXPECT_EQ(titlesOf(read(declared("UTF-7", "+2D3ePg- +2D0-x"))), QStringList {QString::fromUtf16(u"😾 \uFFFDx")});
    QByteArray lone = wide(QStringConverter::Utf16LE, true);
    // Swaps the "S" of the title for the surrogate D800, low byte first, and keeps the "m" so that
    // no second half follows. The lengths are given because the bytes contain zeros, which would
    // otherwise end the strings early.
    lone.replace(QByteArray("S\0m\0", 4), QByteArray("\x00\xD8m\0", 4));
    EXPECT_EQ(titlesOf(read(lone)), QStringList {QString::fromUtf16(u"\uFFFDmørbrød 🎧")});

    EXPECT_TRUE(read(declared("x-unheard-of", "Episode")).isEmpty()) << "an unknown encoding reads nothing";
}

TEST(FeedEncoding, AnXmlErrorStillEndsTheReading)
{
    // Wrongly nested tags are an error of structure, which replacing bytes cannot mend. Item 6 is
    // lost along with the good ones after it.
    const QByteArray feed = numberedFeed(
        10, [](int i) { return i == 6 ? QByteArray("Broken <b>markup</i>") : QByteArray(); },
        R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ(titlesOf(read(feed)), (QStringList {"Episode 1", "Episode 2", "Episode 3", "Episode 4", "Episode 5"}));
}

} // namespace
