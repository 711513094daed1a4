/*
 * Prints stations, health records and intents as readable text, the first two as compact JSON and
 * the intent by hand. gtest finds PrintTo by the namespace of its argument's type, so each
 * overload has to stay in the same namespace as its type.
 */
#pragma once

#include "engine/RadioStation.h"
#include "services/ConciergeIntent.h"
#include "services/StationHealthRecord.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <ostream>

// Lets gtest show records field by field when a comparison fails.
inline void PrintTo(const RadioStation &station, std::ostream *out)
{
    *out << QJsonDocument(station.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

inline void PrintTo(const StationHealthRecord &record, std::ostream *out)
{
    *out << QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

inline void PrintTo(const ConciergeIntent &intent, std::ostream *out)
{
    // An absent value prints as (none), which keeps it apart from a present but empty text. The
    // two flags print as 0 or 1.
    const auto text = [](const std::optional<QString> &v) { return v ? v->toStdString() : std::string("(none)"); };
    *out << "{prompt " << intent.originalPrompt.toStdString() << ", country " << text(intent.countryCode) << "/"
         << text(intent.countryLabel) << ", genres [" << intent.genres.join(QLatin1Char(',')).toStdString()
         << "], decade " << text(intent.decade) << ", avoidTalk " << intent.avoidTalk << ", preferHiFi "
         << intent.preferHiFi << ", moods [" << intent.moodTags.join(QLatin1Char(',')).toStdString() << "], free "
         << intent.freeQuery.toStdString() << "}";
}
