/*
 * Turns the store's episodes into rows and keeps their current and playing marks up to date. Store
 * signals only set bits in `m_pending` and request a refresh; `refresh` takes the bits and either
 * rebuilds the rows or, when just the marks may have moved, rewrites the rows whose marks differ.
 * Colours are not kept in the rows: `rowData` works them out from the marks and the theme on each
 * request.
 */
#include "browsers/podcasts/PodcastEpisodeListModel.h"


namespace {

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

PodcastEpisodeListModel::PodcastEpisodeListModel(QObject *parent)
    : StoreListModel<PodcastEpisodeRow>(parent)
{
}

void PodcastEpisodeListModel::setStore(RadioStore *store)
{
    if (store == this->store())
        return;
    // Set before the store is switched, so that a refresh it leads to rebuilds the rows rather
    // than just the marks of the old store's episodes.
    m_pending |= RowsPending;
    useStore(store);
    Q_EMIT storeChanged();
}

void PodcastEpisodeListModel::setTheme(const QString &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    Q_EMIT themeChanged();
    // The theme is no part of a row, so comparing rows would not reveal this change; the roles
    // that depend on it are announced by hand. The glyph depends on the marks alone and is left
    // out.
    announceRoles({TileColorRole, SymbolColorRole, TitleColorRole, BorderColorRole});
}

void PodcastEpisodeListModel::follow(RadioStore *)
{
    listen(&RadioStore::podcastEpisodesChanged, [this] { schedule(RowsPending); });
    listen(&RadioStore::currentEpisodeChanged, [this] { schedule(MarksPending); });
    listen(&RadioStore::stateChanged, [this] { schedule(MarksPending); });
}

void PodcastEpisodeListModel::schedule(int pending)
{
    // Bits add up until the next refresh: a marks change followed by a rows change gives 3, and
    // the rebuild then covers both.
    m_pending |= pending;
    requestRefresh();
}

void PodcastEpisodeListModel::refresh()
{
    // Takes the bits and clears them in one step. Without a store a rebuild is forced: it empties
    // the list and keeps `marks`, which needs a store, from being called.
    const int pending = std::exchange(m_pending, 0) | (store() ? 0 : RowsPending);
    const int before = count();
    if (pending & RowsPending) {
        QList<PodcastEpisodeRow> rows;
        if (store()) {
            rows.reserve(store()->podcastEpisodes().size());
            for (const PodcastEpisode &episode : store()->podcastEpisodes()) {
                const auto [current, playing] = marks(episode);
                rows.append({episode, current, playing});
            }
        }
        setRows(std::move(rows));
    } else if (pending & MarksPending) {
        changeRows([this](const PodcastEpisodeRow &row) -> std::optional<PodcastEpisodeRow> {
            const std::pair<bool, bool> now = marks(row.episode);
            // An empty result leaves the row as it is. When playback moves from one episode to
            // another, the rows of those two change and the rest stay untouched.
            if (now == std::pair(row.current, row.playing))
                return std::nullopt;
            PodcastEpisodeRow next = row;
            std::tie(next.current, next.playing) = now;
            return next;
        });
    }
    if (count() != before)
        Q_EMIT countChanged();
}

// Needs a store. Playing implies current: while something other than an episode plays and no
// current episode is set, the result is {false, false}. Rows with equal ids get equal marks.
std::pair<bool, bool> PodcastEpisodeListModel::marks(const PodcastEpisode &episode) const
{
    const std::optional<PodcastEpisode> &currentEpisode = store()->currentEpisode();
    const bool current = currentEpisode && currentEpisode->id() == episode.id();
    return {current, current && store()->state().isPlaying()};
}

PodcastEpisodeListModel::Look PodcastEpisodeListModel::look(bool current, bool playing, const BrassaPalette &palette)
{
    Look look;
    // A paused current episode keeps the accent colours but shows the play glyph, since a click
    // would resume it.
    look.tileGlyph = current && playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    look.tile = current ? withAlpha(palette.accent, 0.2f) : withAlpha(Qt::white, 0.05f);
    look.symbol = current ? palette.accent : palette.secondaryInk;
    look.title = current ? palette.accent : palette.primaryInk;
    look.border = current ? withAlpha(palette.accent, 0.5f) : QColor(Qt::transparent);
    return look;
}

QString PodcastEpisodeListModel::durationText(const PodcastEpisode &episode)
{
    const QString duration = episode.formattedDuration();
    return duration.isEmpty() ? QString() : QStringLiteral("· ") + duration;
}

QString PodcastEpisodeListModel::rowKey(const PodcastEpisodeRow &row) const
{
    return row.episode.id();
}

QHash<int, QByteArray> PodcastEpisodeListModel::roleNames() const
{
    return {
        {Qt::DisplayRole, "display"},
        {TitleRole, "title"},
        {DateTextRole, "dateText"},
        {DurationTextRole, "durationText"},
        {CurrentRole, "current"},
        {PlayingRole, "playing"},
        {TileGlyphRole, "tileGlyph"},
        {TileColorRole, "tileColor"},
        {SymbolColorRole, "symbolColor"},
        {TitleColorRole, "titleColor"},
        {BorderColorRole, "borderColor"},
    };
}

QVariant PodcastEpisodeListModel::rowData(const PodcastEpisodeRow &row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.episode.title;
    case DateTextRole:
        return row.episode.pubDate;
    case DurationTextRole:
        return durationText(row.episode);
    case CurrentRole:
        return row.current;
    case PlayingRole:
        return row.playing;
    default:
        break;
    }
    // Reached just for roles the first switch does not answer, so texts and marks are served
    // without looking up a palette.
    const Look shown = look(row.current, row.playing, brassaTheme::palette(brassaTheme::fromPreference(m_theme)));
    switch (role) {
    case TileGlyphRole:
        return shown.tileGlyph;
    case TileColorRole:
        return shown.tile;
    case SymbolColorRole:
        return shown.symbol;
    case TitleColorRole:
        return shown.title;
    case BorderColorRole:
        return shown.border;
    default:
        return {};
    }
}

void PodcastEpisodeListModel::play(int row)
{
    const PodcastEpisodeRow *shown = rowAt(row);
    if (!shown || !store())
        return;
    // Copied because the store calls below may change the rows, which would leave `shown` pointing
    // at a replaced one.
    const PodcastEpisode episode = shown->episode;
    // Asks the store instead of the row's own mark, which can lag behind while a refresh is
    // pending.
    if (marks(episode).first)
        store()->togglePlay();
    else
        store()->playEpisode(episode);
}
