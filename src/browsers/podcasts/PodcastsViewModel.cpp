/*
 * Gathers what the podcasts view shows into one `State` value, derived from the store, the query
 * and the language. Each setter and each followed store signal ends in `update`, which builds a
 * fresh state and signals `changed` once if it differs from the last. The actions at the end call
 * the store and leave the state alone; its signals bring the outcome back through `update`. The
 * text functions are given plain values, so they depend on no store.
 */
#include "browsers/podcasts/PodcastsViewModel.h"

#include "engine/RadioStation.h"

PodcastsViewModel::PodcastsViewModel(QObject *parent)
    : QObject(parent)
{
    update();
}

void PodcastsViewModel::setStore(RadioStore *store)
{
    if (store == m_store)
        return;
    // Assigned before following and updating, as `update` reads `m_store` and listeners to
    // `storeChanged` should find the new one.
    m_store = store;
    m_following.follow(store, this,
        {&RadioStore::searchingPodcastsChanged, &RadioStore::podcastNoticeChanged,
            &RadioStore::podcastSearchResultsChanged, &RadioStore::podcastsChanged, &RadioStore::selectedPodcastChanged,
            &RadioStore::loadingEpisodesChanged},
        &PodcastsViewModel::update);
    Q_EMIT storeChanged();
    update();
}

void PodcastsViewModel::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    Q_EMIT englishChanged();
    update();
}

void PodcastsViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    // Of the state, just `searchEnabled` depends on the query, so typing more letters after the
    // first usually leaves the state equal and sends no `changed`.
    update();
}

void PodcastsViewModel::update()
{
    State state;
    // Without a store the state keeps its defaults, which also clears whatever an earlier store
    // had shown.
    if (m_store) {
        const RadioStore &store = *m_store;
        const bool searching = store.searchingPodcasts();
        const QString notice = store.podcastNotice().value_or(QString());
        state.searchEnabled = searchEnabled(searching, m_query);
        // Passes whether a notice exists, not whether it has text: an existing but empty notice
        // still gives `Notice`.
        state.status = status(searching, store.podcastNotice().has_value());
        state.statusText = searchStatusText(state.status, notice, m_english);
        if (!store.podcastSearchResults().isEmpty())
            state.searchResultsHeader = searchResultsHeader(m_english);
        if (!store.podcasts().isEmpty())
            state.subscriptionsHeader = subscriptionsHeader(m_english);
        state.hint = hint(store.podcasts().isEmpty(), store.podcastSearchResults().isEmpty(), searching);
        if (const std::optional<PodcastShow> &show = store.selectedPodcast()) {
            state.hasShow = true;
            state.show = *show;
            // The catalogue and the state file give the address: only the web is read.
            state.showArtworkURL = validStreamURL(show->artworkURL).value_or(QUrl());
            state.showSubscribed = store.isSubscribed(*show);
        }
        // Search and episode loading share the store's one notice but have their own busy flags.
        // During a search with a notice present, the search line shows progress while the episode
        // line can show the notice.
        state.episodeStatus = status(store.loadingEpisodes(), store.podcastNotice().has_value());
        state.episodeStatusText = episodeStatusText(state.episodeStatus, notice);
    }
    // Several store signals may follow one action; those that alter nothing shown stop here, and
    // the view is not told again.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

QString PodcastsViewModel::placeholder(bool english)
{
    return english ? QStringLiteral("Search podcasts (e.g. Darknet Diaries, 99% Invisible, NRK) …")
                   : QStringLiteral("Søk etter podcast (f.eks. NRK, Misjonen, Abels tårn) …");
}

QString PodcastsViewModel::searchLabel(bool english)
{
    return english ? QStringLiteral("Search") : QStringLiteral("Søk");
}

bool PodcastsViewModel::searchEnabled(bool searching, const QString &query)
{
    // Blanks alone do not count: "  " keeps the button disabled, " NRK " enables it.
    return !searching && !query.trimmed().isEmpty();
}

PodcastsViewModel::Status PodcastsViewModel::status(bool busy, bool hasNotice)
{
    // Running work wins over a notice, so a message from an earlier attempt is hidden until the
    // new one ends.
    if (busy)
        return Status::Progress;
    return hasNotice ? Status::Notice : Status::NoStatus;
}

QString PodcastsViewModel::searchStatusText(Status status, const QString &notice, bool english)
{
    switch (status) {
    case Status::NoStatus:
        break;
    case Status::Progress:
        return english ? QStringLiteral("Searching podcasts …") : QStringLiteral("Søker etter podcaster …");
    case Status::Notice:
        return notice;
    }
    return {};
}

QString PodcastsViewModel::episodeStatusText(Status status, const QString &notice)
{
    switch (status) {
    case Status::NoStatus:
        break;
    case Status::Progress:
        return QStringLiteral("Laster episoder …");
    case Status::Notice:
        return notice;
    }
    return {};
}

QString PodcastsViewModel::searchResultsHeader(bool english)
{
    return english ? QStringLiteral("SEARCH RESULTS") : QStringLiteral("SØKERESULTATER");
}

QString PodcastsViewModel::subscriptionsHeader(bool english)
{
    return english ? QStringLiteral("MY PODCASTS") : QStringLiteral("MINE PODCASTER");
}

QString PodcastsViewModel::hint(bool subscriptionsEmpty, bool resultsEmpty, bool searching)
{
    // The hint is for a wholly empty page: one subscription, one result or a running search is
    // enough to hide it.
    if (!subscriptionsEmpty || !resultsEmpty || searching)
        return {};
    return QStringLiteral("Søk etter en podcast over eller klikk et emne (f.eks. NRK) for å utforske og abonnere.");
}

QString PodcastsViewModel::subscribeText(bool subscribed)
{
    return subscribed ? QStringLiteral("Abonnerer ✓") : QStringLiteral("+ Abonner");
}

void PodcastsViewModel::search()
{
    if (m_store)
        m_store->searchPodcasts(m_query);
}

void PodcastsViewModel::searchTopic(const QString &topic)
{
    // The query must be set first, since `search` reads it. Choosing the same topic twice changes
    // no query but still searches again.
    setQuery(topic);
    search();
}

void PodcastsViewModel::clear()
{
    // Empties the query alone; results already in the store stay listed.
    setQuery(QString());
}

void PodcastsViewModel::toggleShowSubscription()
{
    if (!m_store || !m_state.hasShow)
        return;
    // Copied because the store's signal can run `update` during the call and replace `m_state`,
    // and with it the show a reference would point to.
    const PodcastShow show = m_state.show;
    if (m_state.showSubscribed)
        m_store->unsubscribe(show);
    else
        m_store->subscribe(show);
}
