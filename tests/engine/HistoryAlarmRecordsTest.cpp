/*
 * Checks how two stored records, a history entry and an alarm setting, are read from JSON and
 * written back. A literal goes through object() into the record's fromJson, which yields an
 * optional: filled for input it accepts, empty for input it refuses. Accepted records are compared
 * field by field and sent through toJson and back. The two differ over absent keys: a history
 * entry has optional ones, while an alarm has none.
 */
#include "engine/AlarmConfig.h"
#include "engine/HistoryEntry.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject object(const char *json)
{
    // Text that does not parse ends up as an empty object, so a literal in a rejection case must
    // be valid JSON, or it is refused for the wrong reason.
    return QJsonDocument::fromJson(json).object();
}

TEST(HistoryEntry, OptionalKeysAreAbsentWhenMissingAndNotWritten)
{
    const auto entry = HistoryEntry::fromJson(object(
        R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","stationName":"NRK P1","streamURL":" http://x ","timestamp":0})"));
    // Stops the test before the dereferences below, which need a filled optional.
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->artist);
    EXPECT_FALSE(entry->songTitle);
    EXPECT_FALSE(entry->artworkURL);
    EXPECT_EQ(entry->streamURL, QStringLiteral(" http://x "));
    // Timestamps count seconds from the start of 2001 in UTC, so 0 is a real date and not a
    // missing value.
    EXPECT_EQ(entry->timestamp, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    const QJsonObject written = entry->toJson();
    EXPECT_FALSE(written.contains(QLatin1String("artist")));
    EXPECT_FALSE(written.contains(QLatin1String("songTitle")));
    EXPECT_FALSE(written.contains(QLatin1String("artworkURL")));
    EXPECT_EQ(written.value(QLatin1String("id")).toString(), QStringLiteral("2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E"));
}

TEST(HistoryEntry, RejectsWrongTypesAndMissingRequiredKeys)
{
    for (const char *json : {
             R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","stationName":"A","streamURL":"u","timestamp":1,"artist":5})",
             R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","stationName":"A","streamURL":"u"})",
             R"({"id":"nope","stationName":"A","streamURL":"u","timestamp":1})",
             R"({"stationName":"A","streamURL":"u","timestamp":1})",
             R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","stationName":"A","streamURL":"u","timestamp":"1"})",
             // beyond 2^42 s a double misses milliseconds: this one would be written back as ...472.192
             R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","stationName":"A","streamURL":"u","timestamp":4498734712472.191})",
         })
        EXPECT_FALSE(HistoryEntry::fromJson(object(json))) << json;
    // A null optional key reads like an absent one, whereas the number 5 as artist above refuses
    // the whole record. The id is accepted in lower case too.
    EXPECT_TRUE(HistoryEntry::fromJson(object(
        R"({"id":"2b1f4d3e-8a7c-4e5b-9d21-0f6a7b8c9d0e","stationName":"A","streamURL":"u","timestamp":1,"artist":null})")));
}

TEST(HistoryEntry, RoundTripAndEquality)
{
    HistoryEntry entry;
    entry.stationName = QStringLiteral("NRK P3");
    entry.streamURL = QStringLiteral("https://lyd.example/p3");
    entry.artist = QStringLiteral("Astrid S");
    entry.songTitle = QStringLiteral("Hurts So Good");
    entry.artworkURL = QStringLiteral("https://art.example/600x600bb.jpg");
    entry.timestamp = QDateTime::fromMSecsSinceEpoch(1766300000123, Qt::UTC);
    EXPECT_EQ(HistoryEntry::fromJson(entry.toJson()), entry);
    // 978307200 is the number of seconds from 1970 to 2001, so the written value is 787992800.123
    // and the 123 ms survive as a fraction.
    EXPECT_DOUBLE_EQ(entry.toJson().value(QLatin1String("timestamp")).toDouble(), 1766300000.123 - 978307200.0);

    HistoryEntry later = entry;
    later.timestamp = later.timestamp.addSecs(1);
    EXPECT_NE(later, entry);
    HistoryEntry noArtist = entry;
    noArtist.artist.reset();
    EXPECT_NE(noArtist, entry);
}

TEST(AlarmConfig, EveryKeyIsRequired)
{
    // The unknown key "more" does not stop the record from being read.
    const auto alarm = AlarmConfig::fromJson(
        object(R"({"enabled":true,"hour":6,"minute":45,"stationURL":"http://x","repeatDaily":false,"more":1})"));
    ASSERT_TRUE(alarm);
    EXPECT_TRUE(alarm->enabled);
    EXPECT_EQ(alarm->hour, 6);
    EXPECT_EQ(alarm->minute, 45);
    EXPECT_FALSE(alarm->repeatDaily);
    EXPECT_EQ(AlarmConfig::fromJson(alarm->toJson()), alarm);
    EXPECT_EQ(alarm->timeText(), QStringLiteral("06:45"));

    for (const char *json : {
             R"({"enabled":true,"hour":6,"minute":45,"stationURL":"http://x"})",
             R"({"enabled":1,"hour":6,"minute":45,"stationURL":"","repeatDaily":true})",
             R"({"enabled":true,"hour":6.5,"minute":45,"stationURL":"","repeatDaily":true})",
             R"({"enabled":true,"hour":"6","minute":45,"stationURL":"","repeatDaily":true})",
             R"({"enabled":true,"hour":6,"minute":45,"stationURL":null,"repeatDaily":true})",
         })
        EXPECT_FALSE(AlarmConfig::fromJson(object(json))) << json;

    const AlarmConfig defaults;
    EXPECT_FALSE(defaults.enabled);
    EXPECT_EQ(defaults.hour, 7);
    EXPECT_EQ(defaults.minute, 30);
    EXPECT_TRUE(defaults.stationURL.isEmpty());
    EXPECT_TRUE(defaults.repeatDaily);
}

} // namespace
