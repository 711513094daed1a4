/*
 * Lists the store's saved songs, each with the streaming service whose link is being looked up, if
 * any. A change in the store asks for a refresh, and `refresh` rebuilds all rows; a busy signal
 * from the opener takes the shorter way through `showBusy`, which alters just the song concerned.
 * Role values are worked out from the row when asked for, and `openIn` and `remove` act on the row
 * at the given position.
 */
#include "browsers/discovery/SavedSongListModel.h"

#include "engine/RadioStation.h"

#include <QVariantMap>

SavedSongListModel::SavedSongListModel(QObject *parent)
    : StoreListModel<SavedSongRow>(parent)
{
    // The shared opener is the default. `setOpener` also takes null, which leaves the rows without
    // a busy mark and `openIn` without effect.
    setOpener(&TrackLinkOpener::shared());
}

void SavedSongListModel::setStore(RadioStore *store)
{
    if (store == this->store())
        return;
    useStore(store);
    Q_EMIT storeChanged();
}

void SavedSongListModel::setOpener(TrackLinkOpener *opener)
{
    if (opener == m_opener)
        return;
    // Without this a replaced opener would go on triggering `showBusy`.
    disconnect(m_openerConnection);
    m_opener = opener;
    if (opener)
        m_openerConnection = connect(opener, &TrackLinkOpener::busyChanged, this, &SavedSongListModel::showBusy);
    Q_EMIT openerChanged();
    // The rows still carry the busy marks of the previous opener, so they are built again.
    requestRefresh();
}

void SavedSongListModel::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    Q_EMIT englishChanged();
    // Row data does not depend on the language, so no refresh is needed.
    Q_EMIT textsChanged();
}

void SavedSongListModel::follow(RadioStore *)
{
    listen(&RadioStore::discoveredTracksChanged, [this] { requestRefresh(); });
}

void SavedSongListModel::refresh()
{
    // Taken before `setRows` replaces the rows, to tell afterwards whether the count moved.
    const int before = count();
    QList<SavedSongRow> rows;
    // Without a store the list stays empty, which clears rows left from an earlier one.
    if (store()) {
        rows.reserve(store()->discoveredTracks().size());
        // The opener is asked for each song, so a rebuild in the middle of a lookup keeps its busy
        // mark.
        for (const DiscoveredTrack &track : store()->discoveredTracks())
            rows.append({track, m_opener ? m_opener->resolving(track.id) : std::nullopt});
    }
    setRows(std::move(rows));
    if (count() != before) {
        Q_EMIT countChanged();
        // The empty-list texts change only when the list becomes empty or stops being so: 0 to 3
        // and 1 to 0 emit both signals, 3 to 4 only the count.
        if (before == 0 || count() == 0)
            Q_EMIT textsChanged();
    }
}

// The mark shows at once: a click must disable the buttons in the same turn.
void SavedSongListModel::showBusy(const QUuid &songId)
{
    const std::optional<StreamingService> resolving = m_opener ? m_opener->resolving(songId) : std::nullopt;
    changeRows([&](const SavedSongRow &row) -> std::optional<SavedSongRow> {
        // Returning nothing leaves a row as it is, so other songs and an unchanged mark cause no
        // update.
        if (row.track.id != songId || row.resolving == resolving)
            return std::nullopt;
        SavedSongRow next = row;
        next.resolving = resolving;
        return next;
    });
}

QString SavedSongListModel::emptyTitle() const
{
    return count() == 0 ? emptyTitle(m_english) : QString();
}

QString SavedSongListModel::emptyHint() const
{
    return count() == 0 ? emptyHint(m_english) : QString();
}

QString SavedSongListModel::emptyTitle(bool english)
{
    return english ? QStringLiteral("No saved songs yet.") : QStringLiteral("Ingen lagrede låter ennå.");
}

QString SavedSongListModel::emptyHint(bool english)
{
    return english ? QStringLiteral("Click the heart icon in the player bar while a song is playing on the radio to "
                                    "save it here and open it in Spotify, Apple Music, Tidal, or YouTube Music.")
                   : QStringLiteral("Klikk hjerte-ikonet i spillerlinjen når en låt spilles på radio for å lagre den "
                                    "her og åpne den i Spotify, Apple Music, Tidal eller YouTube Music.");
}

QString SavedSongListModel::buttonLabel(StreamingService service)
{
    switch (service) {
    case StreamingService::spotify:
        return QStringLiteral("Spotify");
    case StreamingService::appleMusic:
        return QStringLiteral("Apple");
    case StreamingService::tidal:
        return QStringLiteral("Tidal");
    case StreamingService::youtubeMusic:
        return QStringLiteral("YouTube");
    }
    return {};
}

QString SavedSongListModel::openToolTip(StreamingService service)
{
    return QStringLiteral("Åpne sangen direkte i ") + rawValue(service);
}

QString SavedSongListModel::subtitle(const DiscoveredTrack &track)
{
    // A song without an artist shows the station alone, with no separator in front.
    return track.artist.isEmpty() ? track.stationName : track.artist + QStringLiteral(" · ") + track.stationName;
}

QString SavedSongListModel::accessibleName(const DiscoveredTrack &track)
{
    const QString artist = track.artist.trimmed();
    // An artist of blanks is treated as none, so the name does not end in a stray comma.
    return artist.isEmpty() ? track.title : track.title + QStringLiteral(", ") + artist;
}

QString SavedSongListModel::rowKey(const SavedSongRow &row) const
{
    // The id tells rows apart, so two songs with the same title and artist remain separate.
    return row.track.id.toString();
}

QHash<int, QByteArray> SavedSongListModel::roleNames() const
{
    return {
        {Qt::DisplayRole, "display"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {AccessibleNameRole, "accessibleName"},
        {ArtworkURLRole, "artworkURL"},
        {FallbackGlyphRole, "fallbackGlyph"},
        {BusyRole, "busy"},
        {ServiceButtonsRole, "serviceButtons"},
    };
}

QVariant SavedSongListModel::rowData(const SavedSongRow &row, int role) const
{
    const DiscoveredTrack &track = row.track;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return track.title;
    case SubtitleRole:
        return subtitle(track);
    case AccessibleNameRole:
        return accessibleName(track);
    case ArtworkURLRole:
        // Addresses come from the catalogue and the state file: only the web is read.
        return track.artworkURL ? validStreamURL(*track.artworkURL).value_or(QUrl()) : QUrl();
    case FallbackGlyphRole:
        return QStringLiteral("play.fill");
    case BusyRole:
        return row.resolving.has_value();
    case ServiceButtonsRole: {
        // During a lookup all of the row's buttons are disabled and only the one for the service
        // being resolved spins; with no lookup the comparison is false for each, so none does.
        QVariantList buttons;
        const QList<StreamingService> &services = allCases<StreamingService>();
        // The loop counts by index because a service is handed to the view as its position in
        // `allCases`, an int like the one `openIn` takes.
        for (qsizetype i = 0; i < services.size(); ++i) {
            const StreamingService service = services.at(i);
            buttons.append(QVariantMap {
                {QStringLiteral("service"), int(i)},
                {QStringLiteral("label"), buttonLabel(service)},
                {QStringLiteral("toolTip"), openToolTip(service)},
                {QStringLiteral("enabled"), !row.resolving.has_value()},
                {QStringLiteral("spinning"), row.resolving == service},
            });
        }
        return buttons;
    }
    default:
        return {};
    }
}

void SavedSongListModel::openIn(int row, int service)
{
    const SavedSongRow *shown = rowAt(row);
    if (shown && m_opener)
        m_opener->open(shown->track, QVariant(service));
}

void SavedSongListModel::remove(int row)
{
    const SavedSongRow *shown = rowAt(row);
    if (!shown || !store())
        return;
    // Copied first: removing the song can rebuild the rows, and `shown` points into them.
    const DiscoveredTrack track = shown->track;
    store()->removeDiscovered(track);
}
