#include "engine/StationOrder.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <vector>

namespace stationOrder {

namespace {

QCollator nameCollator(const QLocale &locale)
{
    // Qt compares plain code units for the C locale and ignores numeric mode there; the root collation (which
    // English uses) keeps digit runs by value for people running under LANG=C.
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Negative when a comes first; ties in the collation fall back to the exact text.
template<typename CompareNames> int compare(const RadioStation &a, const RadioStation &b, CompareNames compareNames)
{
    if (a.isFavorite != b.isFavorite)
        return a.isFavorite ? -1 : 1;
    if (const int byCollation = compareNames())
        return byCollation;
    return a.name.compare(b.name);
}

} // namespace

QList<RadioStation> sorted(const QList<RadioStation> &stations, const QLocale &locale)
{
    const QCollator collator = nameCollator(locale);
    // One sort key per name keeps the collator out of the n log n comparisons.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(stations.size());
    for (const RadioStation &station : stations)
        keys.push_back(collator.sortKey(station.name));

    std::vector<qsizetype> order(stations.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype i, qsizetype j) {
        return compare(stations[i], stations[j], [&] { return keys[i].compare(keys[j]); }) < 0;
    });

    QList<RadioStation> result;
    result.reserve(stations.size());
    for (qsizetype i : order)
        result.append(stations[i]);
    return result;
}

std::optional<RadioStation> first(const QList<RadioStation> &stations, const QLocale &locale)
{
    if (stations.isEmpty())
        return std::nullopt;
    const QCollator collator = nameCollator(locale);
    // min_element keeps the earliest of equal stations, as the stable sort does.
    return *std::min_element(stations.begin(), stations.end(), [&](const RadioStation &a, const RadioStation &b) {
        return compare(a, b, [&] { return collator.compare(a.name, b.name); }) < 0;
    });
}

} // namespace stationOrder
