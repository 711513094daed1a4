/*
 * Works out the removals, moves and insertions that turn one list of row keys into another, so
 * that rows found in both survive. pairRows matches the rows, longestIncreasing picks the largest
 * set of survivors that can stay put, and plan derives the steps. They must be applied in that
 * order: removals count in the old list, moves in the survivors as earlier moves left them,
 * insertions in the new list.
 */
#include "browsers/KeyedListDiff.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace listDiff {

namespace {

// Pairs the rows of both lists by key and occurrence: previous[new] = old, or -1.
QList<qsizetype> pairRows(const QStringList &before, const QStringList &after)
{
    struct Occurrences
    {
        QList<qsizetype> positions;
        qsizetype taken = 0;
    };
    QHash<QString, Occurrences> byKey;
    byKey.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        byKey[before.at(i)].positions.append(i);
    QList<qsizetype> previous(after.size(), -1);
    for (qsizetype j = 0; j < after.size(); ++j) {
        const auto found = byKey.find(after.at(j));
        // The nth copy of a key pairs with its nth copy in the old list. From A A to A A A the
        // result is 0, 1, -1, so the third A is an insertion.
        if (found != byKey.end() && found->taken < found->positions.size())
            previous[j] = found->positions.at(found->taken++);
    }
    return previous;
}

// Marks the members of one longest strictly increasing subsequence of `values`.
std::vector<bool> longestIncreasing(const std::vector<qsizetype> &values)
{
    std::vector<qsizetype> tails; // index into values of the smallest tail of each length
    std::vector<qsizetype> before(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Finds the shortest length whose tail is not below the value, and the value becomes its
        // tail. For 2 0 1, the 0 replaces the 2 and the 1 extends it, so 0 and 1 are marked.
        // `tails` may mix several sequences, which is why `before` links each member to its
        // predecessor.
        const auto slot = std::lower_bound(tails.begin(), tails.end(), values[i],
            [&](qsizetype index, qsizetype value) { return values[std::size_t(index)] < value; });
        if (slot != tails.begin())
            before[i] = *(slot - 1);
        if (slot == tails.end())
            tails.push_back(qsizetype(i));
        else
            *slot = qsizetype(i);
    }
    std::vector<bool> member(values.size(), false);
    for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[std::size_t(i)])
        member[std::size_t(i)] = true;
    return member;
}

} // namespace

Plan plan(const QStringList &before, const QStringList &after)
{
    Plan result;
    result.previous = pairRows(before, after);
    std::vector<bool> stays(std::size_t(before.size()), false);
    for (const qsizetype old : std::as_const(result.previous)) {
        if (old >= 0)
            stays[std::size_t(old)] = true;
    }

    // Runs go from the back, so removing one leaves the indices of those still to come valid. From
    // A B C D to C this gives {3, 3}, then {0, 1}.
    for (qsizetype i = before.size() - 1; i >= 0; --i) {
        if (stays[std::size_t(i)])
            continue;
        qsizetype first = i;
        while (first > 0 && !stays[std::size_t(first - 1)])
            --first;
        result.removals.append({first, i});
        i = first;
    }

    // The rows that stay, numbered by their place in the new list (rank), in the order they have after removals.
    std::vector<qsizetype> rankOfNew(std::size_t(after.size()), -1);
    qsizetype survivors = 0;
    for (qsizetype j = 0; j < after.size(); ++j) {
        if (result.previous.at(j) >= 0)
            rankOfNew[std::size_t(j)] = survivors++;
    }
    std::vector<qsizetype> oldToNew(std::size_t(before.size()), -1);
    for (qsizetype j = 0; j < after.size(); ++j) {
        if (result.previous.at(j) >= 0)
            oldToNew[std::size_t(result.previous.at(j))] = j;
    }
    std::vector<qsizetype> order; // order[position] = rank
    order.reserve(std::size_t(survivors));
    for (qsizetype i = 0; i < before.size(); ++i) {
        // From A B C to C A B the ranks are C 0, A 1, B 2, so `order` is 1 2 0. A and B keep their
        // place and only C moves, as {2, 0}.
        if (stays[std::size_t(i)])
            order.push_back(rankOfNew[std::size_t(oldToNew[std::size_t(i)])]);
    }
    const std::vector<bool> inPlace = longestIncreasing(order);
    std::vector<bool> fixed(static_cast<std::size_t>(survivors), false);
    std::vector<qsizetype> position(static_cast<std::size_t>(survivors));
    for (std::size_t p = 0; p < order.size(); ++p) {
        position[std::size_t(order[p])] = qsizetype(p);
        fixed[std::size_t(order[p])] = inPlace[p];
    }

    // Each row out of order goes right after the row that precedes it in the new list, which by then has its place.
    for (qsizetype rank = 0; rank < survivors; ++rank) {
        if (fixed[std::size_t(rank)])
            continue;
        const qsizetype from = position[std::size_t(rank)];
        // `to` is the gap to insert before, counted while the row is still in its old place. From
        // A B C to B C A, A moves as {0, 3} and ends at index 2. Hence `from` and `from + 1` both
        // mean that the row is already right.
        const qsizetype to = rank == 0 ? 0 : position[std::size_t(rank - 1)] + 1;
        if (to == from || to == from + 1)
            continue;
        result.moves.append({from, to});
        if (to > from) {
            // Repeats the move in `order`, so later moves see the list as it will then be. Only
            // the rows between the two ends shift, so only their positions are written again.
            std::rotate(order.begin() + from, order.begin() + from + 1, order.begin() + to);
            for (qsizetype p = from; p < to; ++p)
                position[std::size_t(order[std::size_t(p)])] = p;
        } else {
            std::rotate(order.begin() + to, order.begin() + from, order.begin() + from + 1);
            for (qsizetype p = to; p <= from; ++p)
                position[std::size_t(order[std::size_t(p)])] = p;
        }
    }

    // Runs go from the front, so everything before a run is already final and its new index is
    // also where to insert. From B to A B C D this gives {0, 0}, then {2, 3}.
    for (qsizetype j = 0; j < after.size(); ++j) {
        if (result.previous.at(j) >= 0)
            continue;
        qsizetype last = j;
        while (last + 1 < after.size() && result.previous.at(last + 1) < 0)
            ++last;
        result.insertions.append({j, last});
        j = last;
    }
    return result;
}

} // namespace listDiff
