#pragma once

#include "browsers/StoreSignals.h"
#include "services/PodcastShow.h"
#include "store/RadioStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the Podcasts tab shows around its lists, over the store: the search text being typed (the tab's own, so it
// starts empty with every visit and survives the switch to a show's episodes and back), the search button's state,
// the status line, the section headers and the hint of the show browser, and the header and status line of the open
// show's episode list. The mode follows StoreCompanion.hasSelectedPodcast; Back is
// StoreCompanion.clearSelectedPodcast(). A header or hint that is not shown is the empty text.
class PodcastsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The clear button shows while the field holds any text, blanks included.
    Q_PROPERTY(bool clearShown READ clearShown NOTIFY queryChanged)
    Q_PROPERTY(bool searchEnabled READ searchEnabled NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY englishChanged)
    Q_PROPERTY(QString searchLabel READ searchLabel NOTIFY englishChanged)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString searchResultsHeader READ searchResultsHeader NOTIFY changed)
    Q_PROPERTY(QString subscriptionsHeader READ subscriptionsHeader NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)

    // The open show's episode list; Norwegian in both languages.
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)
    Q_PROPERTY(QString showTitle READ showTitle NOTIFY changed)
    Q_PROPERTY(QString showAuthor READ showAuthor NOTIFY changed) // empty: the line is left out
    Q_PROPERTY(QUrl showArtworkURL READ showArtworkURL NOTIFY changed) // http(s) with a host, else empty
    Q_PROPERTY(bool showSubscribed READ showSubscribed NOTIFY changed)
    Q_PROPERTY(QString subscribeText READ subscribeText NOTIFY changed)
    Q_PROPERTY(Status episodeStatus READ episodeStatus NOTIFY changed)
    Q_PROPERTY(QString episodeStatusText READ episodeStatusText NOTIFY changed)

public:
    // A status line: the progress indicator and its text, the store's notice, or none.
    enum class Status { NoStatus, Progress, Notice };
    Q_ENUM(Status)

    explicit PodcastsViewModel(QObject *parent = nullptr);

    RadioStore *store() const { return m_store; }
    void setStore(RadioStore *store);
    bool english() const { return m_english; }
    void setEnglish(bool english);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool clearShown() const { return !m_query.isEmpty(); }
    bool searchEnabled() const { return m_state.searchEnabled; }
    QString placeholder() const { return placeholder(m_english); }
    QString searchLabel() const { return searchLabel(m_english); }
    Status status() const { return m_state.status; }
    QString statusText() const { return m_state.statusText; }
    QString searchResultsHeader() const { return m_state.searchResultsHeader; }
    QString subscriptionsHeader() const { return m_state.subscriptionsHeader; }
    QString hint() const { return m_state.hint; }
    QString showTitle() const { return m_state.show.title; }
    QString showAuthor() const { return m_state.show.author; }
    QUrl showArtworkURL() const { return m_state.showArtworkURL; }
    bool showSubscribed() const { return m_state.showSubscribed; }
    QString subscribeText() const { return subscribeText(m_state.showSubscribed); }
    Status episodeStatus() const { return m_state.episodeStatus; }
    QString episodeStatusText() const { return m_state.episodeStatusText; }

    // The texts and rules, from plain values.
    static QString placeholder(bool english);
    static QString searchLabel(bool english);
    static bool searchEnabled(bool searching, const QString &query);
    static Status status(bool busy, bool hasNotice);
    static QString searchStatusText(Status status, const QString &notice, bool english);
    static QString episodeStatusText(Status status, const QString &notice);
    static QString searchResultsHeader(bool english);
    static QString subscriptionsHeader(bool english);
    static QString hint(bool subscriptionsEmpty, bool resultsEmpty, bool searching);
    static QString backLabel() { return QStringLiteral("Tilbake"); }
    static QString subscribeText(bool subscribed);

    // The search button and Return: the text exactly as typed (the store asks nothing for a blank one).
    Q_INVOKABLE void search();
    // A topic chip: the field takes the topic, which is searched at once, also while another search runs.
    Q_INVOKABLE void searchTopic(const QString &topic);
    // The clear button; results, notice and subscriptions stay.
    Q_INVOKABLE void clear();
    // The episode list header's button: unsubscribes when it showed the show as subscribed, else subscribes.
    Q_INVOKABLE void toggleShowSubscription();

Q_SIGNALS:
    void storeChanged();
    void englishChanged();
    void queryChanged();
    void changed();

private:
    struct State
    {
        bool searchEnabled = false;
        Status status = Status::NoStatus;
        QString statusText;
        QString searchResultsHeader;
        QString subscriptionsHeader;
        QString hint;
        bool hasShow = false;
        PodcastShow show;
        QUrl showArtworkURL;
        bool showSubscribed = false;
        Status episodeStatus = Status::NoStatus;
        QString episodeStatusText;

        bool operator==(const State &) const = default;
    };

    void update();

    QPointer<RadioStore> m_store;
    StoreSignals m_following;
    bool m_english = false;
    QString m_query;
    State m_state;
};
