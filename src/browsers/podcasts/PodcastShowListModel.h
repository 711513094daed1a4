#pragma once

#include "browsers/StoreListModel.h"
#include "services/PodcastShow.h"
#include "store/RadioStore.h"

#include <QtQml/qqmlregistration.h>

// One show as the Podcasts tab lists it, with whether it is subscribed.
struct PodcastShowRow
{
    PodcastShow show;
    bool subscribed = false;

    bool operator==(const PodcastShowRow &) const = default;
};

// The shows of the last podcast search or the subscriptions, in the store's order, following the store by
// difference (rows paired by show id, the lower-cased feed address; a show listed twice gives two rows). The
// subscribe mark of a search result follows the subscriptions.
class PodcastShowListModel : public StoreListModel<PodcastShowRow>
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(Source source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Source { SearchResults, Subscriptions };
    Q_ENUM(Source)

    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole, // author and genre, empty ones left out, joined by " · "
        ArtworkURLRole, // http(s) with a host, else empty
        FallbackGlyphRole,
        SubscribedRole, // also: the subscribe symbol takes the accent colour, else the subdued ink
        SubscribeGlyphRole,
        SubscribeToolTipRole,
    };
    Q_ENUM(Role)

    explicit PodcastShowListModel(QObject *parent = nullptr);

    void setStore(RadioStore *store);
    Source source() const { return m_source; }
    void setSource(Source source);
    int count() const { return rowCount(); }

    static QString subtitle(const PodcastShow &show);
    static QString subscribeToolTip(bool subscribed);

    QHash<int, QByteArray> roleNames() const override;

    // A click on the row: opens the show's episode list.
    Q_INVOKABLE void open(int row);
    // The subscribe button: a subscribed row unsubscribes, any other subscribes.
    Q_INVOKABLE void toggleSubscription(int row);

Q_SIGNALS:
    void storeChanged();
    void sourceChanged();
    void countChanged();

protected:
    QString rowKey(const PodcastShowRow &row) const override;
    QVariant rowData(const PodcastShowRow &row, int role) const override;
    void follow(RadioStore *store) override;
    void refresh() override;

private:
    Source m_source = Source::SearchResults;
};
