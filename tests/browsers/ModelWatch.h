/*
 * Turns the signals of a Qt item model into a list of short strings that a test can compare in one
 * go. Lambdas connected in the constructor append to the shared log, and those for data changes
 * also gather role names, until clear() empties both. A model tester runs alongside in fatal mode,
 * so a broken model contract ends the run. Signals sent before the watch was attached are not in
 * the log.
 */
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>

namespace browsertest {

// Runs a model under QAbstractItemModelTester and writes down what it announces, one line per signal:
// "reset", "remove 2-3", "move 4 before 0", "insert 1-1", "data 0-5 [roles]".
class ModelWatch
{
public:
    explicit ModelWatch(QAbstractItemModel *model)
        : m_tester(
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal))
    {
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, [this] { events.append("reset"); });
        QObject::connect(
            model, &QAbstractItemModel::rowsRemoved, &m_context, [this](const QModelIndex &, int first, int last) {
                events.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
            });
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted, &m_context, [this](const QModelIndex &, int first, int last) {
                events.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
            });
        // The destination is counted before the row leaves its place: in a list of four rows,
        // "move 0 before 4" puts the first row last.
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &m_context,
            [this](const QModelIndex &, int first, int, const QModelIndex &, int destination) {
                events.append(QStringLiteral("move %1 before %2").arg(first).arg(destination));
            });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
            [this, model](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                QStringList names;
                for (const int role : roles) {
                    names.append(QString::fromUtf8(model->roleNames().value(role)));
                    changedRoles.insert(QString::fromUtf8(model->roleNames().value(role)));
                }
                // Sorting makes the text independent of the order in which the model lists its
                // roles. A signal without roles, which in Qt means that all may have changed,
                // gives empty brackets.
                names.sort();
                events.append(QStringLiteral("data %1-%2 [%3]").arg(from.row()).arg(to.row()).arg(names.join(u' ')));
            });
    }

    void clear()
    {
        events.clear();
        changedRoles.clear();
    }

    // Rows came, went or moved (or the whole model was reset).
    bool structural() const
    {
        for (const QString &event : events) {
            if (!event.startsWith(u"data"))
                return true;
        }
        return false;
    }

    int count(QStringView kind) const
    {
        int n = 0;
        for (const QString &event : events)
            n += event.startsWith(kind) ? 1 : 0;
        return n;
    }

    QStringList events;
    QSet<QString> changedRoles;

private:
    // The connections use this object as their context, so they end with the watch and no lambda
    // runs on a destroyed one.
    QObject m_context;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace browsertest
