#pragma once

#include "services/PodcastEpisode.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <memory>

class QXmlStreamAttributes;
class PubDateFormat;

// Reads one show's RSS feed into episodes, in feed order. Only a few item elements count: "title", "enclosure"
// (its "url"), "pubDate", "itunes:duration" and "itunes:image" (its "href"). Elements are matched by the name as
// written, prefix included, in any letter case. Lenient: a byte that is not valid in the feed's encoding becomes
// U+FFFD and reading goes on; the episodes completed before a malformed stretch or the end of a cut-off body are
// kept, and nothing is reported.
class RSSPodcastParser
{
public:
    // Publication dates are shown in the medium date style of `locale`, on the calendar of `zone`.
    RSSPodcastParser(QString showTitle, QString fallbackArtwork, int limit, const QLocale &locale = QLocale(),
        const QTimeZone &zone = QTimeZone::systemTimeZone());
    ~RSSPodcastParser();
    RSSPodcastParser(const RSSPodcastParser &) = delete;
    RSSPodcastParser &operator=(const RSSPodcastParser &) = delete;

    // Reads the whole feed, to its end or its first error. Items past the limit are read but not kept.
    void parse(const QByteArray &feed);
    const QList<PodcastEpisode> &episodes() const { return m_episodes; }

    // An RFC 822 date with a two- or one-digit day, or an ISO 8601 date with a numeric zone, as a display date
    // without time; empty when the text is none of these.
    static QString formatPubDate(
        const QString &text, const QLocale &locale = QLocale(), const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Seconds from "3723", "62:03" or "1:02:03", never NaN; 0 for a plain number below 0 and for any other text.
    // Between colons only the numeric pieces count, two as m:s and three as h:m:s, each taken as written with its
    // sign: "-1:30" is -30, "1:xx:30" is 90.
    static double parseDuration(const QString &text);

private:
    void startElement(const QString &name, const QXmlStreamAttributes &attributes);
    void characters(QStringView text);
    void endElement(const QString &name);

    const QString m_showTitle;
    const QString m_fallbackArtwork;
    const int m_limit;
    std::unique_ptr<PubDateFormat> m_dates;

    QList<PodcastEpisode> m_episodes;
    bool m_inItem = false;
    QString m_currentElement; // lower-cased; emptied at every end tag
    QString m_currentTitle;
    QString m_currentAudioURL;
    QString m_currentPubDate;
    QString m_currentDuration;
    QString m_currentArtwork;
};
