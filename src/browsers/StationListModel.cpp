/*
 * Store signals and property setters mark what is out of date in m_pending and ask for a pass;
 * refresh() takes those flags, rebuilds or re-marks the rows, then works out the texts. Rows are
 * built from store data by makeRow(), paired and kept by the base class, and turned into role
 * values by rowData(). A theme change goes round the flags, because the rows hold nothing of the
 * theme. The actions at the end read a row and call the store without touching the rows, which
 * change only in a pass.
 */
#include "browsers/StationListModel.h"

#include "base/TextUtil.h"
#include "shell/theme/BrassaTheme.h"

#include <QColor>

namespace {

const QString savedEmptyText = QStringLiteral(
    "Ingen lagrede kanaler ennå. Legg til en kanal eller finn nye under Concierge, Lokale, Populære eller Søk.");
const QString savedFilteredEmptyText
    = QStringLiteral("Ingen lagrede kanaler matcher Hi-Fi-filteret. Juster filteret eller klikk «Hent FLAC».");
const QString oiEmptyText
    = QStringLiteral("Ingen av punk-kanalene matcher gjeldende Hi-Fi-filter. Juster eller nullstill Hi-Fi-filteret.");
const QString loadingText = QStringLiteral("Henter radiokanaler …");
const QString searchHintText
    = QStringLiteral("Søk i tusenvis av nettradiokanaler fra Radio Browser, eller velg en snarvei over.");

// Only the checking colour depends on the theme; the others are fixed. For unknown the dot is
// transparent, and HealthShownRole is false in the same case.
QColor healthColor(HealthStatus status, const QString &theme)
{
    switch (status) {
    case HealthStatus::unknown:
        return QColor(Qt::transparent);
    case HealthStatus::checking:
        return brassaTheme::palette(brassaTheme::fromPreference(theme)).accent;
    case HealthStatus::online:
        return QColor::fromRgbF(0.26f, 0.90f, 0.48f);
    case HealthStatus::slow:
        return QColor(0xFF, 0x9F, 0x0A);
    case HealthStatus::offline:
        return QColor(0xFF, 0x45, 0x3A);
    }
    return {};
}

QString latencyText(const StationHealthRecord &health)
{
    const bool answered = health.status == HealthStatus::online || health.status == HealthStatus::slow;
    // The status is tested as well as the value, so an offline record that still carries a latency
    // of 240 gives an empty text. The test also guards the dereference below.
    if (!answered || !health.latencyMs)
        return {};
    return QStringLiteral("· ") + QString::number(*health.latencyMs) + QStringLiteral(" ms");
}

} // namespace

StationListModel::StationListModel(QObject *parent)
    : StoreListModel<StationListRow>(parent)
{
}

void StationListModel::setStore(RadioStore *store)
{
    if (store == this->store())
        return;
    // The flags are set before useStore(), so a pass that follows from it finds both; without
    // RowsPending the rows of the former store would stay.
    m_pending |= RowsPending | TextsPending;
    useStore(store);
    Q_EMIT storeChanged();
}

void StationListModel::setSource(Source source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // rowKey() depends on the source too. The keys kept from the last pass were made under the old
    // one, so a switch between station ids and stream identities pairs rows only where the two
    // texts happen to be equal.
    schedule(RowsPending | TextsPending);
}

void StationListModel::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    Q_EMIT englishChanged();
    // No role reads the language, so the rows can stay as they are.
    schedule(TextsPending);
}

void StationListModel::setTheme(const QString &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    Q_EMIT themeChanged();
    // Comparing rows would find no difference here, since the theme is read from m_theme when the
    // colour is asked for. The role is therefore announced for all rows at once.
    announceRoles({HealthColorRole});
}

void StationListModel::setSearchHint(bool shown)
{
    if (shown == m_searchHint)
        return;
    m_searchHint = shown;
    Q_EMIT searchHintChanged();
    schedule(TextsPending);
}

// The handlers test m_source when the signal arrives, not when they are connected, so setSource()
// needs no new connections. Results that arrive while another source is shown are ignored;
// switching to their source sets RowsPending, which reads them then.
void StationListModel::follow(RadioStore *)
{
    // For the saved list this signal can change which rows exist. For the others it can change
    // only the saved and favourite marks, so their rows are kept and marked again.
    listen(&RadioStore::stationsChanged,
        [this] { schedule(m_source == Source::Saved ? RowsPending | TextsPending : MarksPending); });
    listen(&RadioStore::searchResultsChanged, [this] {
        if (m_source == Source::Directory)
            schedule(RowsPending | TextsPending);
    });
    listen(&RadioStore::conciergeResultsChanged, [this] {
        if (m_source == Source::Concierge)
            schedule(RowsPending | TextsPending);
    });
    // Every source passes through filtered(), so a filter change rebuilds the rows whatever the
    // source.
    listen(&RadioStore::hifiFilterChanged, [this] { schedule(RowsPending | TextsPending); });
    listen(&RadioStore::healthRecordsChanged, [this] { schedule(HealthPending); });
    listen(&RadioStore::currentChanged, [this] { schedule(CurrentPending); });
    listen(&RadioStore::stateChanged, [this] { schedule(CurrentPending); });
    listen(&RadioStore::searchingChanged, [this] { schedule(TextsPending); });
    listen(&RadioStore::searchNoticeChanged, [this] { schedule(TextsPending); });
}

// Flags add up until a pass takes them: HealthPending (4) followed by CurrentPending (8) leaves
// 12, and one pass handles both.
void StationListModel::schedule(int pending)
{
    m_pending |= pending;
    requestRefresh();
}

// The flags are cleared at the start rather than the end, so one raised by a handler of the
// signals sent below stays in m_pending for a later pass.
void StationListModel::refresh()
{
    // Without a store (it went away) every row goes.
    const int pending = std::exchange(m_pending, 0) | (store() ? 0 : RowsPending | TextsPending);
    const int countBefore = count();
    // m_currentKey must be new before any row is made or marked, because playbackMarks() compares
    // against it. The old key is kept so that remarked() can also clear the row that was current.
    const QString previousCurrent = std::exchange(m_currentKey, currentKey());
    // A rebuild reads every mark afresh in makeRow(), so it covers the mark, health and current
    // flags and the other branch is skipped.
    if (pending & RowsPending) {
        const QList<RadioStation> stations = sourceStations();
        QList<StationListRow> rows;
        rows.reserve(stations.size());
        for (const RadioStation &station : stations)
            rows.append(makeRow(station));
        setRows(std::move(rows));
    } else if (pending & (MarksPending | HealthPending | CurrentPending)) {
        changeRows([&](const StationListRow &row) { return remarked(row, pending, previousCurrent); });
    }
    // Sent once the rows are in place, so a handler reads the new count. Replacing five rows by
    // five others sends nothing.
    if (count() != countBefore)
        Q_EMIT countChanged();
    // Worked out in every pass, whatever the flags, and after the rows, because the empty text
    // depends on count(). TextsPending thus selects no row work. The new texts are stored before
    // the signal, so handlers read them.
    Texts texts = makeTexts();
    if (texts != m_texts) {
        m_texts = std::move(texts);
        Q_EMIT textsChanged();
    }
}

QList<RadioStation> StationListModel::sourceStations() const
{
    // An empty list makes setRows() remove every row.
    if (!store())
        return {};
    switch (m_source) {
    case Source::Saved:
        return store()->filtered(store()->sortedStations());
    case Source::Oi:
        return store()->filtered(RadioStation::punkPresets());
    case Source::Dub:
        return store()->filtered(RadioStation::reggaePresets());
    case Source::Directory:
        return store()->filtered(store()->searchResults());
    case Source::Concierge:
        return store()->filtered(store()->conciergeResults());
    }
    return {};
}

StationListRow StationListModel::makeRow(const RadioStation &station) const
{
    StationListRow row;
    row.station = station;
    // The identity has to be set before the marks below, which all look the station up by it.
    row.identity = text::stationKey(station.streamURL);
    if (!store())
        return row;
    std::tie(row.saved, row.favorite) = savedMarks(row);
    row.health = healthOf(row);
    std::tie(row.current, row.playing, row.connecting) = playbackMarks(row);
    return row;
}

std::optional<StationListRow> StationListModel::remarked(
    const StationListRow &row, int pending, const QString &previousCurrent) const
{
    // Most rows do not change in a pass: the row is copied only once something differs.
    std::optional<StationListRow> next;
    // The first call copies the row, later calls return that same copy, so changes of several
    // kinds gather in one row. If no call is made, the result stays empty and changeRows() leaves
    // the row alone.
    const auto edited = [&]() -> StationListRow & {
        if (!next)
            next = row;
        return *next;
    };
    if (pending & MarksPending) {
        const std::pair<bool, bool> marks = savedMarks(row);
        if (marks != std::pair(row.saved, row.favorite))
            std::tie(edited().saved, edited().favorite) = marks;
    }
    if (pending & HealthPending) {
        // The reference avoids copying a record for each row that has not changed; it is copied
        // only when it differs.
        const StationHealthRecord &health = healthOf(row);
        if (health != row.health)
            edited().health = health;
    }
    // When playback goes from A to B, the rows of A and B are read again and C is skipped. On a
    // pause both keys are the same, so only the rows of that station are read.
    if ((pending & CurrentPending) && (row.identity == previousCurrent || row.identity == m_currentKey)) {
        const std::tuple<bool, bool, bool> marks = playbackMarks(row);
        if (marks != std::tuple(row.current, row.playing, row.connecting))
            std::tie(edited().current, edited().playing, edited().connecting) = marks;
    }
    return next;
}

std::pair<bool, bool> StationListModel::savedMarks(const StationListRow &row) const
{
    // Needs a store, as do healthOf() and playbackMarks(). The pointer is null for a station that
    // is not saved. A preset with isFavorite false whose saved copy has it true gives {true,
    // true}; an unsaved preset gives false and its own flag.
    const RadioStation *saved = store()->savedStation(row.identity);
    // A preset's star shows the saved copy's mark, which is the one a click flips.
    return {saved != nullptr, saved && m_source != Source::Saved ? saved->isFavorite : row.station.isFavorite};
}

const StationHealthRecord &StationListModel::healthOf(const StationListRow &row) const
{
    // The function returns a reference, so the record for a station without one must outlive the
    // call; all such rows share this one.
    static const StationHealthRecord unchecked;
    const RadioStore::HealthRecords &records = store()->healthRecords();
    const auto found = records.constFind(row.identity);
    return found == records.cend() ? unchecked : *found;
}

std::tuple<bool, bool, bool> StationListModel::playbackMarks(const StationListRow &row) const
{
    // With nothing current m_currentKey is empty, and the current() test keeps a row whose
    // identity is empty too from matching it. The playback state belongs to the current station,
    // so the other two marks need this one.
    const bool current = store()->current() && row.identity == m_currentKey;
    const RadioPlaybackState &state = store()->state();
    return {current, current && state.kind == RadioPlaybackState::Kind::playing, current && state.isConnecting()};
}

QString StationListModel::currentKey() const
{
    if (!store() || !store()->current())
        return {};
    // Built with the same text::stationKey as a row's identity; the two can be compared only as
    // long as both use it.
    return text::stationKey(store()->current()->streamURL);
}

bool StationListModel::hasStar() const
{
    // Decides more than the star: activate() uses it to choose between toggling and playing the
    // current station again.
    return m_source == Source::Saved || m_source == Source::Oi || m_source == Source::Dub;
}

StationListModel::Texts StationListModel::makeTexts() const
{
    Texts texts;
    // Counted after the Hi-Fi filter, so the list can be empty although the store has stations for
    // it.
    const bool empty = count() == 0;
    const bool filterActive = store() && store()->hifiFilter().isActive();
    switch (m_source) {
    case Source::Saved:
        if (empty)
            texts.empty = filterActive ? savedFilteredEmptyText : savedEmptyText;
        break;
    case Source::Oi:
        if (empty)
            texts.empty = oiEmptyText;
        texts.flag = QStringLiteral("🇬🇧");
        texts.title = m_english ? QStringLiteral("OI! — PUNK '77 STATIONS") : QStringLiteral("OI! — PUNK '77 KANALER");
        texts.subtitle = m_english
            ? QStringLiteral("Curated punk, Oi!, hardcore, and ska-punk stations — ready to crank up.")
            : QStringLiteral(
                "Forhåndsinnstilte punk-, Oi!-, hardcore- og ska-punk-stasjoner — klare til å vrenges opp.");
        texts.moreText = m_english ? QStringLiteral("More punk stations") : QStringLiteral("Flere punk-kanaler");
        texts.moreQuery = QStringLiteral("punk");
        break;
    case Source::Dub:
        if (empty) {
            texts.empty = m_english ? QStringLiteral("No reggae stations match the current Hi-Fi filter.")
                                    : QStringLiteral("Ingen av reggae-kanalene matcher gjeldende Hi-Fi-filter.");
        }
        texts.flag = QStringLiteral("🇯🇲");
        texts.title = QStringLiteral("DUB! — KINGSTON REGGAE & DUB");
        texts.subtitle = m_english
            ? QStringLiteral("Curated roots reggae, dub, rocksteady, and ska stations straight from the sound system.")
            : QStringLiteral("Forhåndsinnstilte roots reggae-, dub-, rocksteady- og ska-kanaler rett fra lydsystemet.");
        texts.moreText = m_english ? QStringLiteral("More reggae stations") : QStringLiteral("Flere reggae-kanaler");
        texts.moreQuery = QStringLiteral("reggae");
        break;
    case Source::Directory:
        if (!store())
            break;
        // The order sets the precedence: a running search hides a notice, and a notice hides the
        // hint. The hint also needs the unfiltered results to be empty, so it does not appear when
        // only the filter has emptied the list.
        if (store()->searching()) {
            texts.status = Status::Loading;
            texts.statusText = loadingText;
        } else if (store()->searchNotice()) {
            texts.status = Status::Notice;
            texts.statusText = *store()->searchNotice();
        } else if (m_searchHint && store()->searchResults().isEmpty()) {
            texts.status = Status::Hint;
            texts.statusText = searchHintText;
        }
        break;
    case Source::Concierge:
        break;
    }
    return texts;
}

QString StationListModel::rowKey(const StationListRow &row) const
{
    // remarked() changes neither the station nor the identity, so the keys kept by the base class
    // stay right through changeRows(), which does not compute them again.
    return m_source == Source::Concierge ? row.station.idText() : row.identity;
}

QHash<int, QByteArray> StationListModel::roleNames() const
{
    // changedRoles() compares only the roles listed here, and keeps the list after its first use.
    // A role that rowData() answers but this table lacks would never be announced when a row
    // changes, and the table must not vary at run time.
    return {
        {Qt::DisplayRole, "display"},
        {NameRole, "name"},
        {SubtitleRole, "subtitle"},
        {FormatBadgeRole, "formatBadge"},
        {LosslessRole, "lossless"},
        {BackupRole, "backup"},
        {LatencyTextRole, "latencyText"},
        {LogoURLRole, "logoURL"},
        {CurrentRole, "current"},
        {PlayingRole, "playing"},
        {ConnectingRole, "connecting"},
        {PictureOpacityRole, "pictureOpacity"},
        {OverlayRole, "overlay"},
        {FallbackGlyphRole, "fallbackGlyph"},
        {HealthStatusRole, "healthStatus"},
        {HealthShownRole, "healthShown"},
        {HealthColorRole, "healthColor"},
        {HealthToolTipRole, "healthToolTip"},
        {ShowsStarRole, "showsStar"},
        {FavoriteRole, "favorite"},
        {StarGlyphRole, "starGlyph"},
        {StarToolTipRole, "starToolTip"},
        {SavedRole, "saved"},
        {SaveGlyphRole, "saveGlyph"},
        {SaveAccentRole, "saveAccent"},
        {SaveToolTipRole, "saveToolTip"},
    };
}

QVariant StationListModel::rowData(const StationListRow &row, int role) const
{
    const RadioStation &station = row.station;
    const bool savedTab = m_source == Source::Saved;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return station.name;
    case SubtitleRole:
        return station.displaySubtitle();
    case FormatBadgeRole:
        return station.formatBadge();
    case LosslessRole:
        // Upper-casing makes the test ignore case, and contains() lets a longer codec text match,
        // so "Ogg Flac" counts.
        return station.codec.toUpper().contains(QLatin1String("FLAC"));
    case BackupRole:
        return !station.fallbackURLs.isEmpty();
    case LatencyTextRole:
        return latencyText(row.health);
    case LogoURLRole:
        // An absent logo gives an empty QUrl, so the role has the same type for every row.
        return station.logoURL().value_or(QUrl());
    case CurrentRole:
        return row.current;
    case PlayingRole:
        return row.playing;
    case ConnectingRole:
        return row.connecting;
    case PictureOpacityRole:
        // The picture is dimmed in exactly the cases where OverlayRole below gives an overlay. A
        // current but paused row keeps 0.92, has no overlay and shows the "radio" glyph.
        return row.connecting || row.playing ? 0.45 : 0.92;
    case OverlayRole:
        return int(row.connecting ? Overlay::Spinner : (row.playing ? Overlay::PauseGlyph : Overlay::NoOverlay));
    case FallbackGlyphRole:
        return row.current ? QStringLiteral("radio") : QStringLiteral("play.fill");
    case HealthStatusRole:
        return rawValue(row.health.status);
    case HealthShownRole:
        return row.health.status != HealthStatus::unknown;
    case HealthColorRole:
        return healthColor(row.health.status, m_theme);
    case HealthToolTipRole:
        return row.health.summaryTooltip();
    case ShowsStarRole:
        return hasStar();
    case FavoriteRole:
        return row.favorite;
    case StarGlyphRole:
        return row.favorite ? QStringLiteral("star.fill") : QStringLiteral("star");
    case StarToolTipRole:
        return row.favorite ? QStringLiteral("Fjern fra favoritter") : QStringLiteral("Merk som favoritt");
    case SavedRole:
        // In the saved list the source alone settles the save roles, so its rows show the trash
        // glyph without accent whatever row.saved holds. saveOrRemove() makes the same choice.
        return savedTab || row.saved;
    case SaveGlyphRole:
        if (savedTab)
            return QStringLiteral("trash");
        return row.saved ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle");
    case SaveAccentRole:
        return !savedTab && row.saved;
    case SaveToolTipRole:
        if (savedTab)
            return QStringLiteral("Fjern kanal");
        return row.saved ? QStringLiteral("Fjern fra Mine kanaler") : QStringLiteral("Lagre i Mine kanaler");
    default:
        return {};
    }
}

void StationListModel::activate(int row)
{
    const StationListRow *shown = rowAt(row);
    if (!shown || !store())
        return;
    // Copied because `shown` points into the model's rows, and a store call can set off signals
    // that lead to those rows being changed.
    const RadioStation station = shown->station;
    // currentKey() asks the store at the moment of the click. The row's own current mark dates
    // from the last pass and could still name the previous station.
    if (hasStar() && store()->current() && currentKey() == shown->identity)
        store()->togglePlay();
    else
        store()->play(station);
}

void StationListModel::toggleFavorite(int row)
{
    const StationListRow *shown = rowAt(row);
    if (!shown || !store() || !hasStar())
        return;
    const RadioStation station = shown->station;
    store()->toggleFavorite(station);
}

void StationListModel::saveOrRemove(int row)
{
    const StationListRow *shown = rowAt(row);
    if (!shown || !store())
        return;
    const RadioStation station = shown->station;
    // Goes by the mark the row shows, not by a new look at the store, so the click does what the
    // button's glyph promised even if the store has changed since the last pass.
    if (m_source == Source::Saved || shown->saved)
        store()->remove(station);
    else
        store()->add(station);
}

void StationListModel::searchMoreStations()
{
    // The query is filled only for the Oi! and Dub! texts, so for the other sources this does
    // nothing.
    if (store() && !m_texts.moreQuery.isEmpty())
        store()->search(m_texts.moreQuery);
}
