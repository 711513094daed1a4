#pragma once

#include "services/PodcastEpisode.h"
#include "services/PodcastShow.h"

#include <QCoroTask>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <optional>

// The podcast catalogue and the shows' feeds. A plain value: copies share nothing, calls may overlap.
class PodcastSearchClient
{
public:
    enum class Failure {
        badAddress, // a feed address that is not an http(s) address with a host; nothing was requested
        transport, // no answer: refused, reset or timed out
        decoding, // the catalogue's answer is not a JSON object with an array of result objects
    };

    // A result, or why there is none. The HTTP status plays no part: every body that arrives is read.
    template<typename T> struct Result
    {
        T value;
        std::optional<Failure> failure;
        QString detail; // the transfer's own error text, for transport failures
    };
    using Shows = Result<QList<PodcastShow>>;
    using Episodes = Result<QList<PodcastEpisode>>;

    static constexpr int searchTimeoutMs = 10000;
    static constexpr int feedTimeoutMs = 12000;
    static constexpr qint64 answerBodyLimit = 8 * 1024 * 1024;
    // Larger feeds are read up to here and what arrived is parsed.
    static constexpr qint64 feedBodyLimit = 32 * 1024 * 1024;

    // An empty catalogue address means the public catalogue. Episode dates are shown for `locale` and `zone`.
    explicit PodcastSearchClient(
        QUrl catalogueURL = {}, QLocale locale = QLocale(), QTimeZone zone = QTimeZone::systemTimeZone());

    // Shows for the trimmed query, in the catalogue's order, each feed once (the first one wins, letter case
    // ignored); items without a title or a feed, and items with a key of another type, are left out. A blank query
    // gives none and requests nothing.
    // Destroying `owner` ends the request.
    QCoro::Task<Shows> search(
        const QString &query, const QString &country, int limit, const QObject *owner = nullptr) const;

    // The newest `limit` episodes of the show's feed, in feed order; a broken feed gives the episodes before the
    // break.
    QCoro::Task<Episodes> fetchEpisodes(const PodcastShow &show, int limit, const QObject *owner = nullptr) const;

    // The shows of a catalogue answer; nothing when the body is not a JSON object whose "results" is an array of
    // objects.
    static std::optional<QList<PodcastShow>> showsFromAnswer(const QByteArray &body);

private:
    QUrl m_catalogueURL;
    QLocale m_locale;
    QTimeZone m_zone;
};
