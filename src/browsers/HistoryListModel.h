#pragma once

#include "browsers/StoreListModel.h"
#include "engine/HistoryEntry.h"
#include "store/RadioStore.h"

#include <QtQml/qqmlregistration.h>

// The play history as the browser lists it, newest first and never filtered, following the store by difference
// (rows paired by entry id).
class HistoryListModel : public StoreListModel<HistoryEntry>
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Shown in place of the rows when there are none, empty otherwise.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // the song title when one was heard, else the station's name
        SubtitleRole, // "artist · station", or the station alone
        TimeRole, // the time of day in the listener's short style
        ArtworkURLRole, // http(s) with a host, else empty
        FallbackGlyphRole, // a symbol name of the shared table (Symbols)
    };
    Q_ENUM(Role)

    explicit HistoryListModel(QObject *parent = nullptr);

    void setStore(RadioStore *store);
    int count() const { return rowCount(); }
    QString emptyText() const;

    QHash<int, QByteArray> roleNames() const override;

    // Plays the saved station of the row, else a station made from it.
    Q_INVOKABLE void play(int row);

Q_SIGNALS:
    void storeChanged();
    void countChanged();

protected:
    QString rowKey(const HistoryEntry &entry) const override;
    QVariant rowData(const HistoryEntry &entry, int role) const override;
    void follow(RadioStore *store) override;
    void refresh() override;
};
