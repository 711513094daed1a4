/*
 * Turns a saved song's artist and title into search text, a comparison key and service links, and
 * stores the song as a JSON record. Links and application lookups both read one constant table
 * with a row for each streaming service, so a service's address and scheme are kept together. The
 * search text feeds both the cleaned search text and the links; the cleaning does not reach the
 * links. Reading a record back is all or nothing: a missing required value gives no track.
 */
#include "services/DiscoveredTrack.h"

#include "base/JsonSupport.h"
#include "base/QueryURL.h"
#include "base/TextUtil.h"
#include "platform/Workspace.h"

#include <QRegularExpression>

namespace {

struct ServiceRow
{
    StreamingService service;
    const char *searchPage; // the encoded search text is appended
    const char *appScheme; // nullptr: no desktop application
};

// In case order, so a case indexes its row.
constexpr std::array<ServiceRow, 4> services {{
    {StreamingService::spotify, "https://open.spotify.com/search/", "spotify"},
    {StreamingService::appleMusic, "https://music.apple.com/search?term=", "music"},
    {StreamingService::tidal, "https://listen.tidal.com/search?q=", "tidal"},
    {StreamingService::youtubeMusic, "https://music.youtube.com/search?q=", nullptr},
}};

const ServiceRow &rowOf(StreamingService service)
{
    // The enum value is the index, so youtubeMusic (3) takes the fourth row; the row's own
    // `service` is not compared. A value past the table makes at() throw.
    return services.at(std::size_t(service));
}

// Texts from streams carry any Unicode blank, so the patterns match white space and word edges by Unicode rules.
QRegularExpression pattern(const char *text, QRegularExpression::PatternOptions options = {})
{
    return QRegularExpression(QString::fromLatin1(text), options | QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString DiscoveredTrack::searchQuery() const
{
    QStringList parts;
    // Testing each part first avoids a stray blank: an empty artist with the title "Song" gives
    // "Song", not " Song". A part that is kept goes in untrimmed.
    for (const QString *part : {&artist, &title}) {
        if (!part->trimmed().isEmpty())
            parts.append(*part);
    }
    return parts.join(QLatin1Char(' '));
}

QString DiscoveredTrack::cleanedSearchQuery() const
{
    // A station's own prefix, as in "P3 Hit: Song Name", is dropped when it is short.
    constexpr qsizetype longestPrefix = 32;
    // The shortest match is taken, so in "A (x) B (y)" the "B" between the brackets survives.
    static const QRegularExpression bracketed = pattern(R"(\s*[\(\[].*?[\)\]])");
    // The word edges keep "Feather" and "After" whole; from a separate "feat" or "ft" on, the rest
    // of the text goes.
    static const QRegularExpression featuring
        = pattern(R"(\b(feat\.?|ft\.?)\b.*$)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks = pattern(R"(\s+)");

    QString text = searchQuery();
    // Just the first ": " counts, and a text with nothing after it stays as it is. "P3 Hit: Song
    // Name" has 6 characters before the colon, within the 32 allowed, and becomes "Song Name".
    if (const qsizetype colon = text.indexOf(QLatin1String(": ")); colon >= 0) {
        const QString rest = text.mid(colon + 2).trimmed();
        if (!rest.isEmpty() && text::graphemeCount(text.left(colon)) <= longestPrefix)
            text = rest;
    }
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    // Brackets go before featured artists: "Song (feat. X) Remix" becomes "Song Remix", whereas
    // the other order would cut everything from "feat" on and lose "Remix".
    text.remove(bracketed);
    text.remove(featuring);
    // Comes after the removals because they and the commas leave gaps: "A, B (Live) feat. C" is "A
    // B " by now and ends as "A B".
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

QString DiscoveredTrack::songKey(const QString &artist, const QString &title)
{
    // Just the outer blanks are trimmed, so " ABBA" and "Abba" give the same key while "A  B" and
    // "A B" stay different.
    return artist.toLower().trimmed() + QLatin1String("::") + title.toLower().trimmed();
}

std::optional<QUrl> DiscoveredTrack::streamingURL(StreamingService service) const
{
    const QString encoded = net::encodeComponent(searchQuery());
    if (encoded.isEmpty())
        return std::nullopt;
    return net::encodedURL(QString::fromLatin1(rowOf(service).searchPage) + encoded);
}

namespace streamingService {

std::optional<QString> appScheme(StreamingService service)
{
    const char *scheme = rowOf(service).appScheme;
    if (!scheme)
        return std::nullopt;
    return QString::fromLatin1(scheme);
}

bool isNativeAppInstalled(StreamingService service)
{
    // Without a scheme the && stops here, and the desktop is not asked.
    const auto scheme = appScheme(service);
    return scheme && !Workspace::shared().defaultHandlerForScheme(*scheme).isEmpty();
}

QCoro::Task<bool> isNativeAppInstalledAsync(StreamingService service)
{
    const std::optional<QString> scheme = appScheme(service);
    if (!scheme)
        co_return false;
    // `scheme` lives in the coroutine's frame, so it is still there while the lookup is suspended.
    const QString handler = co_await Workspace::shared().defaultHandlerForSchemeAsync(*scheme);
    co_return !handler.isEmpty();
}

} // namespace streamingService

QJsonObject DiscoveredTrack::toJson() const
{
    QJsonObject object {
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("artist"), artist},
        {QStringLiteral("title"), title},
        {QStringLiteral("stationName"), stationName},
        {QStringLiteral("savedAt"), json::fromDate(savedAt)},
    };
    // The key is left out rather than written as empty, so a track without artwork reads back as
    // one without.
    if (artworkURL)
        object.insert(QStringLiteral("artworkURL"), *artworkURL);
    return object;
}

std::optional<DiscoveredTrack> DiscoveredTrack::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = json::toUuid(object.value(QLatin1String("id")));
    const auto artist = json::toString(object.value(QLatin1String("artist")));
    const auto title = json::toString(object.value(QLatin1String("title")));
    const auto stationName = json::toString(object.value(QLatin1String("stationName")));
    const auto savedAt = json::toDate(object.value(QLatin1String("savedAt")));
    if (!id || !artist || !title || !stationName || !savedAt)
        return std::nullopt;

    // A new track starts with a fresh id and the current time; both must be overwritten, or a
    // reloaded song would no longer equal the saved one.
    DiscoveredTrack track;
    track.id = *id;
    track.artist = *artist;
    track.title = *title;
    track.stationName = *stationName;
    track.savedAt = *savedAt;
    if (!json::readOptional(object, QLatin1String("artworkURL"), json::toString, track.artworkURL))
        return std::nullopt;
    return track;
}
