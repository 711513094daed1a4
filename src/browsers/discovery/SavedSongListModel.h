#pragma once

#include "browsers/StoreListModel.h"
#include "browsers/discovery/TrackLinkOpener.h"
#include "services/DiscoveredTrack.h"
#include "store/RadioStore.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One saved song as the Discovered tab lists it: the song and the service its lookup runs on, if one does.
struct SavedSongRow
{
    DiscoveredTrack track;
    std::optional<StreamingService> resolving;

    bool operator==(const SavedSongRow &) const = default;
};

// The saved songs, newest first, following the store by difference (rows paired by song id; an id a file repeats
// gives a row each time), with the tab's texts. Each row's service buttons show the opener's busy mark for its
// song: all four are disabled while a lookup runs, and the one it runs on shows the progress indicator.
class SavedSongListModel : public StoreListModel<SavedSongRow>
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    // Where lookups start and report; the app's shared opener unless set.
    Q_PROPERTY(TrackLinkOpener *opener READ opener WRITE setOpener NOTIFY openerChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The empty state's two lines; empty while there are songs.
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY textsChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY textsChanged)
    Q_PROPERTY(QString deleteToolTip READ deleteToolTip CONSTANT)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole, // "artist · station", or the station alone
        AccessibleNameRole, // the title and the artist
        ArtworkURLRole, // http(s) with a host, else empty
        FallbackGlyphRole,
        BusyRole, // a lookup runs for the song
        // The service buttons in order, each {service (case index), label, toolTip, enabled, spinning}.
        ServiceButtonsRole,
    };
    Q_ENUM(Role)

    explicit SavedSongListModel(QObject *parent = nullptr);

    void setStore(RadioStore *store);
    TrackLinkOpener *opener() const { return m_opener; }
    void setOpener(TrackLinkOpener *opener);
    bool english() const { return m_english; }
    void setEnglish(bool english);
    int count() const { return rowCount(); }
    QString emptyTitle() const;
    QString emptyHint() const;

    // The texts, from plain values.
    static QString emptyTitle(bool english);
    static QString emptyHint(bool english);
    static QString buttonLabel(StreamingService service);
    static QString openToolTip(StreamingService service);
    static QString deleteToolTip() { return QStringLiteral("Fjern lagret låt"); }
    static QString subtitle(const DiscoveredTrack &track);
    static QString accessibleName(const DiscoveredTrack &track);

    QHash<int, QByteArray> roleNames() const override;

    // A service button: looks the row's song up on the service (a case index) and opens the link.
    Q_INVOKABLE void openIn(int row, int service);
    // The delete button: the song goes at once, without asking.
    Q_INVOKABLE void remove(int row);

Q_SIGNALS:
    void storeChanged();
    void openerChanged();
    void englishChanged();
    void countChanged();
    void textsChanged();

protected:
    QString rowKey(const SavedSongRow &row) const override;
    QVariant rowData(const SavedSongRow &row, int role) const override;
    void follow(RadioStore *store) override;
    void refresh() override;

private:
    void showBusy(const QUuid &songId);

    QPointer<TrackLinkOpener> m_opener;
    QMetaObject::Connection m_openerConnection;
    bool m_english = false;
};
