/*
 * Checks that stationOrder puts favourites first, then sorts by name under the rules of a locale,
 * and leaves full ties in library order. library() turns short texts into stations and order()
 * turns stations back into the same notation, so the tables read as plain lists. first() has to
 * agree with the head of sorted(), which is tested on fixed tables and on generated libraries.
 */
#include "support/StateFiles.h"
#include "support/QtPrinters.h"

#include "engine/StationOrder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using statefiles::station;

// Builds stations from "name" or "*name" (a favourite); each gets its own address so entries stay apart.
QList<RadioStation> library(const QStringList &entries)
{
    QList<RadioStation> stations;
    for (const QString &entry : entries) {
        const bool favorite = entry.startsWith(QLatin1Char('*'));
        // The size is read before the append, so addresses count up from s0.
        stations.append(station(
            favorite ? entry.mid(1) : entry, QStringLiteral("https://s%1.example").arg(stations.size()), favorite));
    }
    return stations;
}

// Addresses are left out, so stations of the same name look alike here; tests about ties compare
// whole stations instead.
QStringList order(const QList<RadioStation> &stations)
{
    QStringList list;
    for (const RadioStation &s : stations)
        list.append((s.isFavorite ? QStringLiteral("*") : QString()) + s.name);
    return list;
}

// Norwegian places Ø after Z, English beside O. Digits compare as numbers, so P2 precedes P13, and
// case only breaks ties: "B" comes before "b" although the library lists "b" first.
TEST(StationOrder, SortsFavouritesFirstThenByLocalizedName)
{
    const struct
    {
        const char *locale;
        QStringList library;
        QStringList expected;
    } cases[] = {
        {"nb_NO", {"Zulu", "Øst", "Alfa"}, {"Alfa", "Zulu", "Øst"}},
        {"en_GB", {"Zulu", "Øst", "Alfa"}, {"Alfa", "Øst", "Zulu"}},
        {"nb_NO", {"NRK P13", "NRK P2", "NRK P1"}, {"NRK P1", "NRK P2", "NRK P13"}},
        {"en_GB", {"b", "A", "B", "a"}, {"A", "a", "B", "b"}},
        {"en_GB", {"Abba", "*Zzz", "Mmm", "*Bbb"}, {"*Bbb", "*Zzz", "Abba", "Mmm"}},
        {"C", {"radio 10", "Radio 9", "radio 9"}, {"Radio 9", "radio 9", "radio 10"}},
    };
    for (const auto &c : cases) {
        const QLocale locale(QString::fromUtf8(c.locale));
        EXPECT_EQ(order(stationOrder::sorted(library(c.library), locale)), c.expected) << c.locale;
        EXPECT_EQ(order({*stationOrder::first(library(c.library), locale)}), c.expected.mid(0, 1)) << c.locale;
    }
}

TEST(StationOrder, EqualStationsKeepLibraryOrder)
{
    QList<RadioStation> stations = library({"Same", "*Same", "Same", "Other", "*Same"});
    const QList<RadioStation> sorted = stationOrder::sorted(stations, QLocale(QStringLiteral("nb_NO")));
    const QList<int> positions = [&] {
        QList<int> list;
        // indexOf() finds the right twin only because the separate addresses keep the stations
        // unequal.
        for (const RadioStation &s : sorted)
            list.append(int(stations.indexOf(s)));
        return list;
    }();
    // Favourites 1 and 4 lead, "Other" at 3 follows, then 0 and 2. The outer parentheses keep the
    // macro from splitting the list at its commas.
    EXPECT_EQ(positions, (QList<int> {1, 4, 3, 0, 2}));
    EXPECT_EQ(stationOrder::first(stations, QLocale(QStringLiteral("nb_NO"))), stations.at(1));
    EXPECT_FALSE(stationOrder::first({}));
}

TEST(StationOrder, FirstAgreesWithTheSortedList)
{
    const QStringList pool {"NRK P1", "nrk p1", "NRK P10", "*Jazz", "jazz", "Østlandet", "Åre", "*Ære", "10", "9"};
    // The fixed seed makes each run try the same libraries, so a failure can be repeated.
    QRandomGenerator random(20261221);
    for (int round = 0; round < 200; ++round) {
        QStringList entries;
        // Draws 1 to 7 entries, since the upper bound is exclusive; an empty library would break
        // the first() call on the sorted list. Names may repeat, which produces ties.
        for (int n = int(random.bounded(1, 8)); n > 0; --n)
            entries.append(pool.at(int(random.bounded(pool.size()))));
        const QList<RadioStation> stations = library(entries);
        EXPECT_EQ(stationOrder::first(stations, QLocale(QStringLiteral("nb_NO"))),
            stationOrder::sorted(stations, QLocale(QStringLiteral("nb_NO"))).first())
            << entries.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
