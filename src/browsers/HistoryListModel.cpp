/*
 * Feeds the store's play history to a list view. Each historyChanged asks for a refresh, which
 * passes the whole list to setRows, with rowKey telling which entries are the same. Texts and
 * addresses are worked out in rowData when a role is read.
 */
#include "browsers/HistoryListModel.h"

#include "browsers/HistoryTimeFormat.h"
#include "engine/RadioStation.h"

HistoryListModel::HistoryListModel(QObject *parent)
    : StoreListModel<HistoryEntry>(parent)
{
}

void HistoryListModel::setStore(RadioStore *store)
{
    if (store == this->store())
        return;
    useStore(store);
    Q_EMIT storeChanged();
}

void HistoryListModel::follow(RadioStore *)
{
    listen(&RadioStore::historyChanged, [this] { requestRefresh(); });
}

QString HistoryListModel::emptyText() const
{
    return count() == 0 ? QStringLiteral("Lyttehistorikken er tom. Kanaler og låter du spiller dukker opp her.")
                        : QString();
}

void HistoryListModel::refresh()
{
    const int before = count();
    setRows(store() ? store()->history() : QList<HistoryEntry>());
    // A history that changes but keeps its length sends no countChanged; emptyText depends only on
    // whether the count is 0, so it needs none.
    if (count() != before)
        Q_EMIT countChanged();
}

void HistoryListModel::play(int row)
{
    if (!store() || row < 0 || row >= rows().size())
        return;
    // Copied because playing may change the history and replace the rows while the entry is still
    // in use.
    const HistoryEntry entry = rows().at(row);
    store()->playFromHistory(entry);
}

QString HistoryListModel::rowKey(const HistoryEntry &entry) const
{
    return entry.id.toString();
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    return {
        {Qt::DisplayRole, "display"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {TimeRole, "time"},
        {ArtworkURLRole, "artworkURL"},
        {FallbackGlyphRole, "fallbackGlyph"},
    };
}

QVariant HistoryListModel::rowData(const HistoryEntry &entry, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return entry.songTitle.value_or(entry.stationName);
    case SubtitleRole:
        // With an artist this reads "artist · NRK Jazz", without one "NRK Jazz". When the song
        // title is missing too, title and subtitle are the same.
        return entry.artist ? *entry.artist + QStringLiteral(" · ") + entry.stationName : entry.stationName;
    case TimeRole:
        return HistoryTimeFormat::shared().format(entry.timestamp);
    case ArtworkURLRole:
        // A missing address and one that validStreamURL rejects both become an empty QUrl.
        return entry.artworkURL ? validStreamURL(*entry.artworkURL).value_or(QUrl()) : QUrl();
    case FallbackGlyphRole:
        return QStringLiteral("play.fill");
    default:
        return {};
    }
}
