#pragma once

#include "store/RadioStore.h"

#include <QList>
#include <QObject>
#include <initializer_list>

// The store signals a view object recomputes itself on; following another store (or none) drops the old ones.
class StoreSignals
{
public:
    using Change = void (RadioStore::*)();

    // Calls `update` on the receiver after each of the changes, and when the store goes away.
    template<typename Receiver>
    void follow(
        RadioStore *store, Receiver *receiver, std::initializer_list<Change> changes, void (Receiver::*update)())
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
        if (!store)
            return;
        for (const Change change : changes)
            m_connections.append(QObject::connect(store, change, receiver, update));
        m_connections.append(QObject::connect(store, &QObject::destroyed, receiver, update));
    }

private:
    QList<QMetaObject::Connection> m_connections;
};
