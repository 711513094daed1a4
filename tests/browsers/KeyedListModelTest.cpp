/*
 * Drives a small concrete keyed list model from one row list to another and compares both the
 * final rows and the announced signals with what is expected. The tests build rows from strings
 * such as "a b c", hand them to setRows and read the log of a ModelWatch. Fixed before and after
 * pairs pin down the exact signals, and a seeded random run checks the same rules on lists full of
 * repeated keys. The watch logs from the moment it is attached, so a test that does not want the
 * first fill in its log attaches it afterwards.
 */
#include "ModelWatch.h"

#include "browsers/KeyedListModel.h"
#include "support/QtPrinters.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using browsertest::ModelWatch;

// The defaulted equality compares all three fields, so comparing rows() with a wanted list also
// catches a stale label or number under the right key.
struct Item
{
    QString key;
    QString label;
    int number = 0;

    bool operator==(const Item &) const = default;
};

class ItemModel : public KeyedListModel<Item>
{
public:
    enum { KeyRole = Qt::UserRole + 1, LabelRole, NumberRole };

    using KeyedListModel<Item>::setRows;

    QHash<int, QByteArray> roleNames() const override
    {
        return {{KeyRole, "key"}, {LabelRole, "label"}, {NumberRole, "number"}};
    }

    QStringList keys() const
    {
        QStringList list;
        for (const Item &item : rows())
            list.append(item.key);
        return list;
    }

    // Reads through index() and data() as a view does, whereas keys() reads the stored items.
    // Checking both sides shows that the rows and the role answers agree.
    QStringList labels() const
    {
        QStringList list;
        for (int row = 0; row < rowCount(); ++row)
            list.append(data(index(row), LabelRole).toString());
        return list;
    }

protected:
    QString rowKey(const Item &item) const override { return item.key; }
    QVariant rowData(const Item &item, int role) const override
    {
        switch (role) {
        case KeyRole:
            return item.key;
        case LabelRole:
            return item.label;
        case NumberRole:
            return item.number;
        }
        return {};
    }
};

// Items from "a b c": each key labelled with its own letter and its position among equal keys ("a", "a2").
QList<Item> items(const QString &keys)
{
    QList<Item> list;
    QHash<QString, int> seen;
    // Skipping empty parts makes an empty string give an empty list instead of one item with an
    // empty key. The case that goes from "a" to "" needs this.
    for (const QString &key : keys.split(u' ', Qt::SkipEmptyParts)) {
        // A key not seen before starts at 0 in the hash, so its first use counts as 1 and keeps
        // the plain label: "a b a" gives the labels a, b, a2.
        const int n = ++seen[key];
        list.append({key, n == 1 ? key : key + QString::number(n), 0});
    }
    return list;
}

TEST(KeyedListModel, OnlyTheFirstFillResets)
{
    ItemModel model;
    ModelWatch watch(&model);
    model.setRows(items(QStringLiteral("a b")));
    EXPECT_EQ(watch.events, QStringList {QStringLiteral("reset")});
    watch.clear();
    model.setRows({});
    // The model is empty again here, yet the rows must come as an insertion. The reset belongs to
    // the first fill, not to filling an empty model.
    model.setRows(items(QStringLiteral("c")));
    EXPECT_EQ(watch.events, (QStringList {QStringLiteral("remove 0-1"), QStringLiteral("insert 0-0")}));
}

TEST(KeyedListModel, AnnouncesRemovalsFromTheEndThenMovesThenInsertionsThenData)
{
    // Rows in the events are counted at the time of each signal, and "before" uses the numbering
    // from before the moved row is taken out. From "a b c d" to "d x c b": removing 0 leaves b c
    // d, moving 1 before 3 gives b d c, moving 0 before 3 gives d c b, and inserting at 1 gives d
    // x c b.
    const struct
    {
        const char *before;
        const char *after;
        QStringList events;
    } cases[] = {
        {"a b", "a b c", {"insert 2-2"}},
        {"a b c", "x y a b c", {"insert 0-1"}},
        {"a b c d e", "b d", {"remove 4-4", "remove 2-2", "remove 0-0"}},
        {"a b c d e", "a e", {"remove 1-3"}},
        {"a b c d", "d a b c", {"move 3 before 0"}},
        {"a b c d", "b c d a", {"move 0 before 4"}},
        {"a b c d e", "a d b c e", {"move 3 before 1"}},
        {"a b c", "c b a", {"move 1 before 3", "move 0 before 3"}},
        {"a b c d", "d x c b", {"remove 0-0", "move 1 before 3", "move 0 before 3", "insert 1-1"}},
        // Equal keys pair in order: the first "a" stays first, the second follows "b".
        {"a a b", "a b a", {"move 1 before 3"}},
        {"a b a", "a a", {"remove 1-1"}},
        {"a a", "a a a", {"insert 2-2"}},
        {"a b", "a b", {}},
        {"a", "", {"remove 0-0"}},
    };
    for (const auto &c : cases) {
        ItemModel model;
        model.setRows(items(QString::fromUtf8(c.before)));
        // Attached after the first fill, so its reset stays out of the compared events.
        ModelWatch watch(&model);
        const QList<Item> after = items(QString::fromUtf8(c.after));
        model.setRows(after);
        EXPECT_EQ(watch.events, c.events) << c.before << " -> " << c.after;
        EXPECT_EQ(model.rows(), after) << c.before << " -> " << c.after;
    }
}

TEST(KeyedListModel, DataChangesNameOnlyTheRolesThatDiffer)
{
    ItemModel model;
    model.setRows({{"a", "A", 1}, {"b", "B", 2}, {"c", "C", 3}, {"d", "D", 4}});
    ModelWatch watch(&model);
    // The row "d" moves to the front with a new number. The unchanged "a" at row 1 keeps rows 2
    // and 3 in a range of their own, and those two differ only in their labels.
    model.setRows({{"d", "D", 5}, {"a", "A", 1}, {"b", "B!", 2}, {"c", "C!", 3}});
    EXPECT_EQ(watch.events,
        (QStringList {QStringLiteral("move 3 before 0"), QStringLiteral("data 0-0 [number]"),
            QStringLiteral("data 2-3 [label]")}))
        << "neighbours with the same roles share one signal";
    EXPECT_EQ(model.labels(), (QStringList {"D", "A", "B!", "C!"}));
}

// Random lists of few keys (so keys repeat) changed by random edits: the model always ends on the new list, never
// resets, moves only the rows outside one longest run of rows already in order, and announces removals from the end.
TEST(KeyedListModel, AnyChangeEndsOnTheNewListWithTheFewestMoves)
{
    // A fixed seed repeats the same lists in every run, so the round printed by a failure can be
    // reached again.
    QRandomGenerator random(20240611);
    const auto randomList = [&] {
        QStringList keys;
        // The upper bounds are exclusive: 0 to 39 keys out of 12 letters. A list of more than 12
        // keys therefore must repeat one, and length 0 gives an empty list.
        const int length = int(random.bounded(0, 40));
        for (int i = 0; i < length; ++i)
            keys.append(QString(QChar(u'a' + random.bounded(0, 12))));
        return keys.join(u' ');
    };
    for (int round = 0; round < 300; ++round) {
        ItemModel model;
        model.setRows(items(randomList()));
        ModelWatch watch(&model);
        // The five steps share one model, so each starts from the rows the step before left
        // behind.
        for (int step = 0; step < 5; ++step) {
            watch.clear();
            const QStringList before = model.keys();
            const QList<Item> after = items(randomList());
            model.setRows(after);
            ASSERT_EQ(model.rows(), after) << round;
            QStringList labels;
            for (const Item &item : after)
                labels.append(item.label);
            ASSERT_EQ(model.labels(), labels) << round;
            ASSERT_EQ(watch.count(u"reset"), 0);

            QStringList afterKeys;
            for (const Item &item : after)
                afterKeys.append(item.key);
            const listDiff::Plan plan = listDiff::plan(before, afterKeys);
            // The rows that stay, by old position in new order; rows in a longest increasing run stay put.
            std::vector<qsizetype> kept;
            for (const qsizetype old : plan.previous) {
                if (old >= 0)
                    kept.push_back(old);
            }
            // After each value, tails[i] is the smallest end of an increasing run of i + 1 values,
            // so its size is the length of the longest run. For kept 2 0 1 it goes from [2] to [0]
            // to [0, 1]: two rows stay and one move is expected.
            std::vector<qsizetype> tails;
            for (const qsizetype value : kept) {
                const auto slot = std::lower_bound(tails.begin(), tails.end(), value);
                if (slot == tails.end())
                    tails.push_back(value);
                else
                    *slot = value;
            }
            ASSERT_EQ(watch.count(u"move"), qsizetype(kept.size() - tails.size())) << round;
            // Each removed range must end before the one announced ahead of it begins, so no
            // removal shifts the rows of a later one.
            for (qsizetype i = 1; i < plan.removals.size(); ++i)
                ASSERT_LT(plan.removals.at(i).last, plan.removals.at(i - 1).first);
        }
    }
}

} // namespace
