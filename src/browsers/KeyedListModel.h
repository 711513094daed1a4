#pragma once

#include "browsers/KeyedListDiff.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

// A list model over plain rows that changes by difference: a new list of rows is announced as removals, moves,
// insertions and dataChanged for the roles whose values differ, so views keep their delegates, scroll position and
// hover. Only the first fill resets. Rows are paired across updates by `rowKey`; a key may repeat.
//
// A subclass gives the key, the role values of a row and roleNames(); Row is default-constructible and has
// operator==.
template<typename Row> class KeyedListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return rowData(m_rows.at(index.row()), role);
    }

    const QList<Row> &rows() const { return m_rows; }
    // The row at `row`, or null outside the list.
    const Row *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }
    bool filled() const { return m_filled; }

protected:
    virtual QString rowKey(const Row &row) const = 0;
    virtual QVariant rowData(const Row &row, int role) const = 0;

    // Makes `next` the rows.
    void setRows(QList<Row> next)
    {
        QStringList keys;
        keys.reserve(next.size());
        for (const Row &row : std::as_const(next))
            keys.append(rowKey(row));
        if (!m_filled) {
            beginResetModel();
            m_rows = std::move(next);
            m_keys = std::move(keys);
            m_filled = true;
            endResetModel();
            return;
        }
        const listDiff::Plan plan = listDiff::plan(m_keys, keys);
        for (const listDiff::Run &run : plan.removals) {
            beginRemoveRows(QModelIndex(), int(run.first), int(run.last));
            m_rows.remove(run.first, run.last - run.first + 1);
            m_keys.remove(run.first, run.last - run.first + 1);
            endRemoveRows();
        }
        for (const listDiff::Move &move : plan.moves) {
            beginMoveRows(QModelIndex(), int(move.from), int(move.from), QModelIndex(), int(move.to));
            const qsizetype landing = move.to > move.from ? move.to - 1 : move.to;
            m_rows.move(move.from, landing);
            m_keys.move(move.from, landing);
            endMoveRows();
        }
        for (const listDiff::Run &run : plan.insertions) {
            const qsizetype count = run.last - run.first + 1;
            beginInsertRows(QModelIndex(), int(run.first), int(run.last));
            m_rows.insert(run.first, count, Row());
            m_keys.insert(run.first, count, QString());
            std::copy(next.cbegin() + run.first, next.cbegin() + run.last + 1, m_rows.begin() + run.first);
            std::copy(keys.cbegin() + run.first, keys.cbegin() + run.last + 1, m_keys.begin() + run.first);
            endInsertRows();
        }
        // The rows that stayed still hold their old values, now in the new order.
        QList<Changed> changed;
        for (qsizetype j = 0; j < next.size(); ++j) {
            if (plan.previous.at(j) < 0)
                continue;
            QList<int> roles = changedRoles(m_rows.at(j), next.at(j));
            if (!roles.isEmpty())
                changed.append({j, std::move(roles)});
        }
        m_rows = std::move(next);
        m_keys = std::move(keys);
        announce(changed);
    }

    // Changes rows in place, never their keys: `change` returns the new row, or nothing to leave it. Only rows
    // whose role values differ are announced.
    template<typename Change> void changeRows(Change change)
    {
        QList<Changed> changed;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            std::optional<Row> next = change(std::as_const(m_rows)[i]);
            if (!next)
                continue;
            QList<int> roles = changedRoles(m_rows.at(i), *next);
            if (roles.isEmpty())
                continue;
            m_rows[i] = std::move(*next);
            changed.append({i, std::move(roles)});
        }
        announce(changed);
    }

    // Announces that the given roles of every row may read differently (they depend on something outside the rows).
    void announceRoles(const QList<int> &roles)
    {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)), roles);
    }

private:
    struct Changed
    {
        qsizetype row;
        QList<int> roles;
    };

    QList<int> changedRoles(const Row &before, const Row &after) const
    {
        if (before == after)
            return {};
        if (m_roles.isEmpty()) {
            m_roles = roleNames().keys();
            std::sort(m_roles.begin(), m_roles.end());
        }
        QList<int> roles;
        for (const int role : std::as_const(m_roles)) {
            if (rowData(before, role) != rowData(after, role))
                roles.append(role);
        }
        return roles;
    }

    // One dataChanged per run of neighbouring rows with the same changed roles.
    void announce(const QList<Changed> &changed)
    {
        for (qsizetype i = 0; i < changed.size();) {
            qsizetype last = i;
            while (last + 1 < changed.size() && changed.at(last + 1).row == changed.at(last).row + 1
                && changed.at(last + 1).roles == changed.at(i).roles)
                ++last;
            Q_EMIT dataChanged(index(int(changed.at(i).row)), index(int(changed.at(last).row)), changed.at(i).roles);
            i = last + 1;
        }
    }

    QList<Row> m_rows;
    QStringList m_keys;
    bool m_filled = false;
    mutable QList<int> m_roles;
};
