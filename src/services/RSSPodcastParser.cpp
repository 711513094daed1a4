/*
 * Streams a feed through an XML reader and builds one episode from each complete, usable item. The
 * start tag of an item empties the collected fields, attributes and text fill them, and its end
 * tag turns them into an episode, so the three handlers depend on being called in document order.
 * Dates go through ICU readers and are written again for the listener; durations become seconds.
 * Episodes are appended to what the parser already holds, and the limit counts them all.
 */
#include "services/RSSPodcastParser.h"

#include "base/QtIcu.h"
#include "services/FeedText.h"

#include <QXmlStreamReader>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

using qtIcu::fromICU;
using qtIcu::icuLocale;
using qtIcu::icuZone;
using qtIcu::toICU;

// A number written the way the C library reads one in the neutral locale (sign, decimals, exponent, hexadecimal,
// "inf", "nan"), filling the whole text; nothing else, not even a leading blank.
std::optional<double> cNumber(QStringView text)
{
    // Made once and kept for the life of the process. With a neutral locale of its own, "3.5" is
    // read whole even where the process locale has a decimal comma.
    static const locale_t neutral = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // The C function skips leading blanks by itself, so they are refused here. Empty text has to
    // go too: nothing would be consumed, the end test below would pass, and the result would be 0.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, neutral);
    // Reading must have reached the last byte. "12abc" stops at the "a" and "62:03" at the colon,
    // so neither is a number; the second is then split by parseDuration.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

// Reads feed dates in the fixed POSIX English locale, strictly and to the last character, and writes them in the
// listener's medium date style. ICU formatters are not safe to share between threads: one per parser.
class PubDateFormat
{
public:
    PubDateFormat(const QLocale &locale, const QTimeZone &zone)
    {
        static constexpr std::array<const char *, 3> patterns {
            "EEE, dd MMM yyyy HH:mm:ss Z",
            "EEE, d MMM yyyy HH:mm:ss Z",
            "yyyy-MM-dd'T'HH:mm:ssZ",
        };
        const icu::Locale posix("en_US_POSIX");
        for (const char *pattern : patterns) {
            // Fresh for each pattern, because ICU calls do nothing when handed a status that
            // already holds a failure. A pattern that cannot be set up is left out and the others
            // still serve.
            UErrorCode status = U_ZERO_ERROR;
            auto reader = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), posix, status);
            if (U_FAILURE(status))
                continue;
            // A lenient reader would roll 32 January over into 1 February instead of failing.
            reader->setLenient(false);
            m_readers.push_back(std::move(reader));
        }
        m_display.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale(locale)));
        // The zone decides which day is shown: 23:30 UTC on 1 January is 2 January for a listener
        // at UTC+1. The formatter takes ownership of the zone object.
        if (m_display)
            m_display->adoptTimeZone(icuZone(zone));
    }

    QString format(const QString &text) const
    {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || !m_display)
            return {};
        const icu::UnicodeString input = toICU(trimmed);
        for (const auto &reader : m_readers) {
            icu::ParsePosition position(0);
            const UDate date = reader->parse(input, position);
            // Success is judged by the position, not by the date, because 0 is itself a valid
            // instant. An index short of the end means text was left over, and the next pattern is
            // tried from the start.
            if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
                continue;
            icu::UnicodeString shown;
            m_display->format(date, shown);
            return fromICU(shown);
        }
        return {};
    }

private:
    std::vector<std::unique_ptr<icu::SimpleDateFormat>> m_readers;
    std::unique_ptr<icu::DateFormat> m_display;
};

RSSPodcastParser::RSSPodcastParser(
    QString showTitle, QString fallbackArtwork, int limit, const QLocale &locale, const QTimeZone &zone)
    : m_showTitle(std::move(showTitle))
    , m_fallbackArtwork(std::move(fallbackArtwork))
    , m_limit(limit)
    , m_dates(std::make_unique<PubDateFormat>(locale, zone))
{
}

// Defined here, where PubDateFormat is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
RSSPodcastParser::~RSSPodcastParser() = default;

void RSSPodcastParser::parse(const QByteArray &feed)
{
    // A feed in an encoding that is not known goes to the reader as it came, which stops at its declaration.
    QXmlStreamReader reader;
    if (const std::optional<QString> text = feedText(feed))
        reader.addData(*text);
    else
        reader.addData(feed);
    // With namespace processing on, a prefix the feed never declares would be an error and end the
    // reading. Off, "itunes:image" simply keeps its prefix as part of the name.
    reader.setNamespaceProcessing(false);
    // Lower-cased for the handlers, which is why they compare with "pubdate" and not "pubDate".
    const auto nameOf = [&reader] {
        const QStringView qualified = reader.qualifiedName();
        return (qualified.isEmpty() ? reader.name() : qualified).toString().toLower();
    };
    // An error also counts as the end. An item still open at that point is never added, because
    // only its end tag does that.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(nameOf(), reader.attributes());
            break;
        case QXmlStreamReader::Characters: // CDATA sections included: many feeds wrap every title in one
            characters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            endElement(nameOf());
            break;
        default:
            break;
        }
    }
}

void RSSPodcastParser::startElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    m_currentElement = name;
    if (name == QLatin1String("item")) {
        m_inItem = true;
        // Everything is emptied, or an item without a duration or artwork would take over the
        // previous one's.
        m_currentTitle.clear();
        m_currentAudioURL.clear();
        m_currentPubDate.clear();
        m_currentDuration.clear();
        m_currentArtwork.clear();
        return;
    }
    // The channel's own title and image stand outside the items and must not reach an episode.
    if (!m_inItem)
        return;
    // An empty attribute leaves the earlier value alone, so of several enclosures the last with a
    // non-empty "url" counts.
    const auto nonEmpty = [&attributes](QLatin1String attribute, QString &into) {
        const QStringView value = attributes.value(attribute);
        if (!value.isEmpty())
            into = value.toString().trimmed();
    };
    if (name == QLatin1String("enclosure"))
        nonEmpty(QLatin1String("url"), m_currentAudioURL);
    else if (name == QLatin1String("itunes:image"))
        nonEmpty(QLatin1String("href"), m_currentArtwork);
}

void RSSPodcastParser::characters(QStringView text)
{
    if (!m_inItem)
        return;
    // Appended, not assigned, because the text of one element can arrive in several pieces, such
    // as plain text followed by a CDATA section.
    if (m_currentElement == QLatin1String("title"))
        m_currentTitle += text;
    else if (m_currentElement == QLatin1String("pubdate"))
        m_currentPubDate += text;
    else if (m_currentElement == QLatin1String("itunes:duration"))
        m_currentDuration += text;
}

void RSSPodcastParser::endElement(const QString &name)
{
    if (name == QLatin1String("item") && m_inItem) {
        m_inItem = false;
        const QString title = m_currentTitle.trimmed();
        // An item without a title or audio address uses up none of the limit, and a limit of 0 or
        // less keeps nothing. An unreadable date or duration does not cost the episode its place:
        // it gets an empty date or 0 seconds.
        if (!title.isEmpty() && !m_currentAudioURL.isEmpty() && m_episodes.size() < m_limit) {
            m_episodes.append(PodcastEpisode {m_showTitle, title, m_currentAudioURL, m_dates->format(m_currentPubDate),
                parseDuration(m_currentDuration), m_currentArtwork.isEmpty() ? m_fallbackArtwork : m_currentArtwork});
        }
    }
    // The parent's name is not restored after a child. In a title "A<b>B</b>C" only "A" is
    // collected: "B" belongs to "b", and "C" comes when no element is current. Blanks between
    // elements are dropped the same way.
    m_currentElement.clear();
}

QString RSSPodcastParser::formatPubDate(const QString &text, const QLocale &locale, const QTimeZone &zone)
{
    // Sets up all the formatters for this one text, whereas parse uses a single set for the whole
    // feed.
    return PubDateFormat(locale, zone).format(text);
}

double RSSPodcastParser::parseDuration(const QString &text)
{
    const QString trimmed = text.trimmed();
    // NaN needs its own test, since comparing it with 0 is false.
    if (const auto seconds = cNumber(trimmed))
        return *seconds < 0 || std::isnan(*seconds) ? 0 : *seconds;

    QList<double> numbers;
    // Empty pieces are dropped before counting: "1::30" has two numbers and gives 90, while ":30"
    // has only one and gives 0.
    for (QStringView piece : QStringView(trimmed).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const auto number = cNumber(piece))
            numbers.append(*number);
    }
    double seconds = 0;
    // "62:03" is 62 * 60 + 3 = 3723, and "1:02:03" is 3600 + 120 + 3, the same. With any other
    // count, as in "1:2:3:4", the result stays 0.
    if (numbers.size() == 2)
        seconds = numbers[0] * 60 + numbers[1];
    else if (numbers.size() == 3)
        seconds = numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
    // "nan:1" would otherwise give a duration that is not even equal to itself.
    return std::isnan(seconds) ? 0 : seconds;
}
