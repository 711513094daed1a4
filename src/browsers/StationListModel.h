#pragma once

#include "browsers/StoreListModel.h"
#include "engine/RadioStation.h"
#include "services/StationHealthRecord.h"
#include "store/RadioStore.h"

#include <QtQml/qqmlregistration.h>
#include <tuple>
#include <utility>

// One station row as the browser lists it: the station and what the store says about it.
struct StationListRow
{
    RadioStation station;
    QString identity; // text::stationKey of the stream address
    bool saved = false;
    bool favorite = false; // what the star shows
    StationHealthRecord health;
    bool current = false;
    bool playing = false;
    bool connecting = false;

    bool operator==(const StationListRow &) const = default;
};

// The rows of one station list of the browser (saved, Oi!, Dub!, the directory results, the concierge results),
// with every value a row shows as a role and the list's own texts as properties, following the store. Changes
// reach the view by difference, batched into one pass per turn of the event loop; a change of the current station
// or the playback state touches only the rows of the old and the new current station.
//
// Rows are paired across changes by station identity, the concierge results by station id.
class StationListModel : public StoreListModel<StationListRow>
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(Source source READ source WRITE setSource NOTIFY sourceChanged)
    // The interface language of the few texts that have an English form.
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    // The theme's raw value; the health dot of a station being checked takes its accent.
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    // The directory list shows its search hint (on the Search tab only).
    Q_PROPERTY(bool searchHint READ searchHint WRITE setSearchHint NOTIFY searchHintChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Shown in place of the rows when there are none; empty where the list shows nothing then.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    // The directory list's line above its rows.
    Q_PROPERTY(Status status READ status NOTIFY textsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY textsChanged)
    // The header card of the Oi! and Dub! lists; empty for the others.
    Q_PROPERTY(QString headerFlag READ headerFlag NOTIFY textsChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY textsChanged)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString moreStationsText READ moreStationsText NOTIFY textsChanged)
    Q_PROPERTY(QString moreStationsQuery READ moreStationsQuery NOTIFY textsChanged)

public:
    enum class Source { Saved, Oi, Dub, Directory, Concierge };
    Q_ENUM(Source)

    enum class Status { NoLine, Loading, Notice, Hint };
    Q_ENUM(Status)

    // The thumbnail's overlay: a progress indicator while connecting, else the pause glyph while playing.
    // (QML reads the enumerators of all of a type's enums by their bare names, so no two may share one.)
    enum class Overlay { NoOverlay, Spinner, PauseGlyph };
    Q_ENUM(Overlay)

    enum Role {
        NameRole = Qt::UserRole + 1,
        SubtitleRole,
        FormatBadgeRole,
        LosslessRole, // the codec names FLAC
        BackupRole, // the station has fallback addresses
        LatencyTextRole, // "· 240 ms" for an online or slow record with a latency, else empty
        LogoURLRole, // the favicon when it is http(s) with a host, else empty
        CurrentRole,
        PlayingRole,
        ConnectingRole,
        PictureOpacityRole, // of the thumbnail's picture or its stand-in while loading
        OverlayRole,
        FallbackGlyphRole, // the glyph roles name symbols of the shared table (Symbols)
        HealthStatusRole, // the record's raw status
        HealthShownRole,
        HealthColorRole,
        HealthToolTipRole,
        ShowsStarRole,
        FavoriteRole,
        StarGlyphRole,
        StarToolTipRole,
        SavedRole,
        SaveGlyphRole,
        SaveAccentRole, // the save button takes the accent colour
        SaveToolTipRole,
    };
    Q_ENUM(Role)

    explicit StationListModel(QObject *parent = nullptr);

    void setStore(RadioStore *store);
    Source source() const { return m_source; }
    void setSource(Source source);
    bool english() const { return m_english; }
    void setEnglish(bool english);
    QString theme() const { return m_theme; }
    void setTheme(const QString &theme);
    bool searchHint() const { return m_searchHint; }
    void setSearchHint(bool shown);

    int count() const { return rowCount(); }
    QString emptyText() const { return m_texts.empty; }
    Status status() const { return m_texts.status; }
    QString statusText() const { return m_texts.statusText; }
    QString headerFlag() const { return m_texts.flag; }
    QString headerTitle() const { return m_texts.title; }
    QString headerSubtitle() const { return m_texts.subtitle; }
    QString moreStationsText() const { return m_texts.moreText; }
    QString moreStationsQuery() const { return m_texts.moreQuery; }

    QHash<int, QByteArray> roleNames() const override;

    // A click on the row: the saved, Oi! and Dub! lists pause or resume the station that is current at the click
    // and play any other; the directory and concierge lists always play.
    Q_INVOKABLE void activate(int row);
    // The star; only the saved, Oi! and Dub! lists have one. An unsaved preset's star does nothing.
    Q_INVOKABLE void toggleFavorite(int row);
    // The saved list removes; the others remove a station the row shows as saved and save any other.
    Q_INVOKABLE void saveOrRemove(int row);
    // The Oi! and Dub! header button's search (the view switches to the Search tab and shows the query).
    Q_INVOKABLE void searchMoreStations();

    // The list's texts, for a source, a language and what the store shows.
    struct Texts
    {
        QString empty;
        Status status = Status::NoLine;
        QString statusText;
        QString flag;
        QString title;
        QString subtitle;
        QString moreText;
        QString moreQuery;

        bool operator==(const Texts &) const = default;
    };

Q_SIGNALS:
    void storeChanged();
    void sourceChanged();
    void englishChanged();
    void themeChanged();
    void searchHintChanged();
    void countChanged();
    void textsChanged();

protected:
    QString rowKey(const StationListRow &row) const override;
    QVariant rowData(const StationListRow &row, int role) const override;
    void follow(RadioStore *store) override;
    void refresh() override;

private:
    // What a refresh pass has to look at again.
    enum Pending { RowsPending = 1, MarksPending = 2, HealthPending = 4, CurrentPending = 8, TextsPending = 16 };

    void schedule(int pending);
    QList<RadioStation> sourceStations() const;
    // A row of the station with the store's marks; the current station is the one of `m_currentKey`.
    StationListRow makeRow(const RadioStation &station) const;
    // The row again with the marks of the pending kinds of change, or nothing when none differs. The current
    // and playing marks are read only on the rows of the previous and the new current station.
    std::optional<StationListRow> remarked(
        const StationListRow &row, int pending, const QString &previousCurrent) const;
    std::pair<bool, bool> savedMarks(const StationListRow &row) const; // saved, favourite
    const StationHealthRecord &healthOf(const StationListRow &row) const;
    std::tuple<bool, bool, bool> playbackMarks(const StationListRow &row) const; // current, playing, connecting
    QString currentKey() const;
    Texts makeTexts() const;
    bool hasStar() const;

    Source m_source = Source::Saved;
    bool m_english = false;
    QString m_theme = QStringLiteral("walnut");
    bool m_searchHint = false;
    int m_pending = 0;
    QString m_currentKey;
    Texts m_texts;
};
