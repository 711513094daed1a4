#pragma once

#include "browsers/KeyedListModel.h"
#include "store/RadioStore.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>

// A keyed list model that follows the store, for views: it fills at once when it has a store and QML has set all
// its properties, then folds every later change into one refresh on the next turn of the event loop, however many
// signals came meanwhile. A subclass declares Q_INTERFACES(QQmlParserStatus), connects its signals in `follow`
// and rebuilds in `refresh`.
template<typename Row> class StoreListModel : public KeyedListModel<Row>, public QQmlParserStatus
{
public:
    explicit StoreListModel(QObject *parent = nullptr)
        : KeyedListModel<Row>(parent)
    {
        m_refresh.setSingleShot(true);
        m_refresh.setInterval(0);
        QObject::connect(&m_refresh, &QTimer::timeout, this, [this] { refreshNow(); });
    }

    RadioStore *store() const { return m_store; }

    void classBegin() override { m_building = true; }
    void componentComplete() override
    {
        m_building = false;
        requestRefresh();
    }

protected:
    // Follows `store` from now on, or nothing for null.
    void useStore(RadioStore *store)
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
        m_store = store;
        if (store) {
            listen(&QObject::destroyed, [this] { requestRefresh(); });
            follow(store);
        }
        requestRefresh();
    }

    template<typename Signal, typename Reaction> void listen(Signal signal, Reaction reaction)
    {
        m_connections.append(QObject::connect(m_store.data(), signal, this, reaction));
    }

    void requestRefresh()
    {
        if (m_building)
            return;
        // The first fill happens at once, so a new view never shows an empty list for a frame.
        if (!this->filled()) {
            if (m_store)
                refreshNow();
        } else if (!m_refresh.isActive()) {
            m_refresh.start();
        }
    }

    virtual void follow(RadioStore *store) = 0;
    virtual void refresh() = 0;

private:
    void refreshNow()
    {
        m_refresh.stop();
        refresh();
    }

    QPointer<RadioStore> m_store;
    QList<QMetaObject::Connection> m_connections;
    bool m_building = false;
    QTimer m_refresh;
};
