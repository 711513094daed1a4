#pragma once

#include "browsers/StoreListModel.h"
#include "services/PodcastEpisode.h"
#include "shell/theme/BrassaTheme.h"
#include "store/RadioStore.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// One episode as the open show's list shows it, with whether it is the current episode and plays.
struct PodcastEpisodeRow
{
    PodcastEpisode episode;
    bool current = false;
    bool playing = false;

    bool operator==(const PodcastEpisodeRow &) const = default;
};

// The open show's episodes in feed order, following the store by difference. Feeds repeat enclosures, so every
// entry is a row: rows are paired across changes by episode id (the lower-cased audio address), equal ids in
// order. The current episode is the one with the current episode's id, whatever the letter case of its address.
class PodcastEpisodeListModel : public StoreListModel<PodcastEpisodeRow>
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The theme's raw value, for the colour roles.
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DateTextRole, // the publication date, empty when the feed gave none
        DurationTextRole, // "· " and the duration, empty when it is unknown
        CurrentRole,
        PlayingRole,
        TileGlyphRole,
        TileColorRole,
        SymbolColorRole,
        TitleColorRole,
        BorderColorRole, // transparent: no border
    };
    Q_ENUM(Role)

    explicit PodcastEpisodeListModel(QObject *parent = nullptr);

    void setStore(RadioStore *store);
    QString theme() const { return m_theme; }
    void setTheme(const QString &theme);
    int count() const { return rowCount(); }

    // The row's looks, from plain values.
    struct Look
    {
        QString tileGlyph; // a symbol of the shared table
        QColor tile;
        QColor symbol;
        QColor title;
        QColor border;

        bool operator==(const Look &) const = default;
    };
    static Look look(bool current, bool playing, const BrassaPalette &palette);
    static QString durationText(const PodcastEpisode &episode);

    QHash<int, QByteArray> roleNames() const override;

    // A click on the row: the current episode pauses or resumes, any other plays.
    Q_INVOKABLE void play(int row);

Q_SIGNALS:
    void storeChanged();
    void themeChanged();
    void countChanged();

protected:
    QString rowKey(const PodcastEpisodeRow &row) const override;
    QVariant rowData(const PodcastEpisodeRow &row, int role) const override;
    void follow(RadioStore *store) override;
    void refresh() override;

private:
    enum Pending { RowsPending = 1, MarksPending = 2 };

    void schedule(int pending);
    // Current and playing, as the store says now.
    std::pair<bool, bool> marks(const PodcastEpisode &episode) const;

    QString m_theme = QStringLiteral("walnut");
    int m_pending = 0;
};
