#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>
#include <utility>

// A map that keeps its entries' total cost under a bound by dropping the least recently used ones.
template<typename Value> class LruCache
{
public:
    explicit LruCache(qint64 capacity)
        : m_capacity(capacity)
    {
    }

    // The entry under the key, made the most recently used; nullptr when absent.
    const Value *find(const QString &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, *it);
        return &(*it)->value;
    }

    bool contains(const QString &key) const { return m_index.contains(key); }

    // Stores or replaces the entry and returns the keys dropped to make room. An entry that alone costs more than
    // the capacity is not kept.
    QStringList insert(const QString &key, Value value, qint64 cost)
    {
        QStringList dropped;
        remove(key);
        if (cost > m_capacity)
            return dropped;
        m_entries.push_front(Entry {key, std::move(value), cost});
        m_index.insert(key, m_entries.begin());
        m_total += cost;
        while (m_total > m_capacity) {
            const QString oldest = m_entries.back().key;
            dropped.append(oldest);
            remove(oldest);
        }
        return dropped;
    }

    qint64 totalCost() const { return m_total; }
    qsizetype size() const { return m_index.size(); }

private:
    struct Entry
    {
        QString key;
        Value value;
        qint64 cost;
    };

    void remove(const QString &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return;
        m_total -= (*it)->cost;
        m_entries.erase(*it);
        m_index.erase(it);
    }

    qint64 m_capacity;
    qint64 m_total = 0;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, typename std::list<Entry>::iterator> m_index;
};
