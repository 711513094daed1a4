#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The steps that turn one keyed list into another, in the order a list model announces them: removals, then moves,
// then insertions; what stays is left for a data comparison. Keys may repeat: the n-th row of a key in one list is
// the n-th row of that key in the other.
namespace listDiff {

struct Run
{
    qsizetype first = 0;
    qsizetype last = 0;

    bool operator==(const Run &) const = default;
};

// One row moved: `from` is its position and `to` the row it lands before, both counted before the move, as
// QAbstractItemModel::beginMoveRows takes them.
struct Move
{
    qsizetype from = 0;
    qsizetype to = 0;

    bool operator==(const Move &) const = default;
};

struct Plan
{
    QList<Run> removals; // positions in the old list, from the end, each applied after the one before
    QList<Move> moves; // applied one after another once the removals are done
    QList<Run> insertions; // positions in the new list, ascending, applied after the moves
    QList<qsizetype> previous; // for each row of the new list, its position in the old one, -1 for an inserted row

    bool changesRows() const { return !removals.isEmpty() || !moves.isEmpty() || !insertions.isEmpty(); }
};

// Rows whose keys keep their relative order stay where they are (the longest run of old positions that is
// already in order); every other row that stays is moved once.
Plan plan(const QStringList &before, const QStringList &after);

} // namespace listDiff
