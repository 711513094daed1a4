/*
 * Lists either the search results or the subscriptions of the store, as `m_source` says. Store
 * signals and a change of source lead to `refresh`, which builds the whole list anew and hands it
 * to `setRows` to be matched with the shown rows by `rowKey`. Clicks go the other way: `open` and
 * `toggleSubscription` call the store, and its signals bring the result back into the rows.
 */
#include "browsers/podcasts/PodcastShowListModel.h"

#include "engine/RadioStation.h"

PodcastShowListModel::PodcastShowListModel(QObject *parent)
    : StoreListModel<PodcastShowRow>(parent)
{
}

void PodcastShowListModel::setStore(RadioStore *store)
{
    if (store == this->store())
        return;
    useStore(store);
    Q_EMIT storeChanged();
}

void PodcastShowListModel::setSource(Source source)
{
    if (source == m_source)
        return;
    // Set before the refresh is requested, because `refresh` reads it to choose the list.
    m_source = source;
    Q_EMIT sourceChanged();
    requestRefresh();
}

void PodcastShowListModel::follow(RadioStore *)
{
    listen(&RadioStore::podcastSearchResultsChanged, [this] {
        // New search results cannot alter the subscriptions list, so they are ignored while that
        // is shown.
        if (m_source == Source::SearchResults)
            requestRefresh();
    });
    // The subscriptions' rows, or the search results' subscribe marks.
    listen(&RadioStore::podcastsChanged, [this] { requestRefresh(); });
}

void PodcastShowListModel::refresh()
{
    const int before = count();
    // Stays empty without a store, so that losing the store clears the list.
    QList<PodcastShowRow> rows;
    if (store()) {
        const bool subscriptions = m_source == Source::Subscriptions;
        const QList<PodcastShow> &shows = subscriptions ? store()->podcasts() : store()->podcastSearchResults();
        rows.reserve(shows.size());
        // A show from the subscriptions is subscribed by definition; the store is asked just for
        // search results.
        for (const PodcastShow &show : shows)
            rows.append({show, subscriptions || store()->isSubscribed(show)});
    }
    setRows(std::move(rows));
    // Compared with the count from before `setRows`: replacing five shows by five others changes
    // rows but sends no count signal.
    if (count() != before)
        Q_EMIT countChanged();
}

QString PodcastShowListModel::subtitle(const PodcastShow &show)
{
    QStringList parts;
    for (const QString &part : {show.author, show.genre}) {
        // Skipping empty parts avoids a stray separator: author "NRK" with no genre gives "NRK",
        // and with genre "News" gives "NRK · News".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

QString PodcastShowListModel::subscribeToolTip(bool subscribed)
{
    return subscribed ? QStringLiteral("Avslutt abonnement") : QStringLiteral("Abonner på podcast");
}

QString PodcastShowListModel::rowKey(const PodcastShowRow &row) const
{
    return row.show.id();
}

QHash<int, QByteArray> PodcastShowListModel::roleNames() const
{
    return {
        {Qt::DisplayRole, "display"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {ArtworkURLRole, "artworkURL"},
        {FallbackGlyphRole, "fallbackGlyph"},
        {SubscribedRole, "subscribed"},
        {SubscribeGlyphRole, "subscribeGlyph"},
        {SubscribeToolTipRole, "subscribeToolTip"},
    };
}

QVariant PodcastShowListModel::rowData(const PodcastShowRow &row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.show.title;
    case SubtitleRole:
        return subtitle(row.show);
    case ArtworkURLRole:
        // The catalogue and the state file give the address: only the web is read.
        return validStreamURL(row.show.artworkURL).value_or(QUrl());
    case FallbackGlyphRole:
        return QStringLiteral("play.fill");
    case SubscribedRole:
        return row.subscribed;
    case SubscribeGlyphRole:
        return row.subscribed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle");
    case SubscribeToolTipRole:
        return subscribeToolTip(row.subscribed);
    default:
        return {};
    }
}

void PodcastShowListModel::open(int row)
{
    const PodcastShowRow *shown = rowAt(row);
    if (!shown || !store())
        return;
    // A copy, since opening the show may make the store signal and the rows change while the call
    // still uses it.
    const PodcastShow show = shown->show;
    store()->openPodcast(show);
}

void PodcastShowListModel::toggleSubscription(int row)
{
    const PodcastShowRow *shown = rowAt(row);
    if (!shown || !store())
        return;
    const PodcastShow show = shown->show;
    // Goes by the mark in the row, so the click does what the button's glyph and tool tip showed.
    // The mark is read before the store is called, while `shown` still points at the row.
    if (shown->subscribed)
        store()->unsubscribe(show);
    else
        store()->subscribe(show);
}
