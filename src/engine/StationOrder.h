#pragma once

#include "engine/RadioStation.h"

#include <QList>
#include <QLocale>
#include <optional>

// The order every list of saved stations is shown and stepped through: favourites first, then by name as a file
// browser sorts in the given locale (case-insensitive, runs of digits by value), then by the exact text of the name;
// stations equal under all three keep their library order.
namespace stationOrder {

QList<RadioStation> sorted(const QList<RadioStation> &stations, const QLocale &locale = QLocale());

// The first station of `sorted`, found without sorting.
std::optional<RadioStation> first(const QList<RadioStation> &stations, const QLocale &locale = QLocale());

} // namespace stationOrder
