/*
 * Checks the stored form and the derived texts of saved songs, podcast shows, episodes and station
 * health records. Most tests write a record to JSON, read it back and compare, then feed
 * expectDecoding() with hand-written texts to pin down which keys are required and which types are
 * refused. The others cover display texts: service names, durations, uptime figures and tooltips.
 */
#include "services/DiscoveredTrack.h"
#include "services/PodcastEpisode.h"
#include "services/PodcastShow.h"
#include "services/StationHealthRecord.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Text that does not parse gives an empty object, which lacks the required keys. A case meant to
// fail must therefore be valid JSON, or it fails for another reason than the one it tests.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Decoding each text must give a record (true) or fail (false).
template<typename Record> void expectDecoding(std::initializer_list<std::pair<const char *, bool>> cases)
{
    // Prints the JSON text on failure, as the cases have no names.
    for (const auto &[json, decodes] : cases)
        EXPECT_EQ(Record::fromJson(object(json)).has_value(), decodes) << json;
}

TEST(DiscoveredTrack, JsonFormAndRequiredKeys)
{
    DiscoveredTrack track;
    track.artist = QStringLiteral("Kaizers Orchestra");
    track.title = QStringLiteral("Kontroll på kontinentet");
    track.stationName = QStringLiteral("NRK P3");
    // The extra 500 ms show that fractions of a second survive storage.
    track.savedAt = QDateTime::fromMSecsSinceEpoch(1766300000500, Qt::UTC);
    QJsonObject written = track.toJson();
    // An artwork address that was not set leaves no key at all, rather than an empty one.
    EXPECT_FALSE(written.contains(QLatin1String("artworkURL")));
    // The id is written in capitals and without braces.
    EXPECT_EQ(written.value(QLatin1String("id")).toString(), track.id.toString(QUuid::WithoutBraces).toUpper());
    // The time is stored as Unix seconds less 978307200, here 787992800.5.
    EXPECT_DOUBLE_EQ(written.value(QLatin1String("savedAt")).toDouble(), 1766300000.5 - 978307200.0);
    EXPECT_EQ(DiscoveredTrack::fromJson(written), track);

    track.artworkURL = QStringLiteral("https://art.example/600.jpg");
    EXPECT_EQ(DiscoveredTrack::fromJson(track.toJson()), track);
    DiscoveredTrack other = track;
    // Equality includes the id, so two saves of the same song remain different records.
    other.id = QUuid::createUuid();
    EXPECT_NE(other, track);

    // An empty artist is accepted, a missing one is not. For the optional artwork, null counts as
    // absent, but a number makes the whole record fail, and so does an id that is no UUID.
    expectDecoding<DiscoveredTrack>({
        {R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","artist":"","title":"T","stationName":"S","savedAt":1})",
            true},
        {R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","artist":"","title":"T","stationName":"S","savedAt":1,"artworkURL":null})",
            true},
        {R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","title":"T","stationName":"S","savedAt":1})", false},
        {R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","artist":"","title":"T","stationName":"S"})", false},
        {R"({"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","artist":"","title":"T","stationName":"S","savedAt":1,"artworkURL":5})",
            false},
        {R"({"id":"x","artist":"","title":"T","stationName":"S","savedAt":1})", false},
    });
}

TEST(StreamingService, RawValuesAreTheDisplayNames)
{
    QStringList names;
    for (StreamingService service : allCases<StreamingService>())
        names.append(rawValue(service));
    // Also fixes the order in which allCases() lists the services.
    EXPECT_EQ(names, (QStringList {"Spotify", "Apple Music", "Tidal", "YouTube Music"}));
    EXPECT_EQ(fromRawValue<StreamingService>(QStringLiteral("Apple Music")), StreamingService::appleMusic);
    // The lookup is exact: a different case or a trailing blank finds nothing.
    EXPECT_FALSE(fromRawValue<StreamingService>(QStringLiteral("spotify")));
    EXPECT_FALSE(fromRawValue<StreamingService>(QStringLiteral("Tidal ")));
}

TEST(PodcastShow, IdentityIgnoresCaseButEqualityDoesNot)
{
    const PodcastShow show {QStringLiteral("Title"), QString(), QStringLiteral("https://Feed.example/RSS"), QString(),
        QStringLiteral("News")};
    PodcastShow lower = show;
    lower.feedURL = lower.feedURL.toLower();
    // Two spellings of a feed address share one id, yet the records differ, since equality
    // compares the address as written.
    EXPECT_EQ(show.id(), lower.id());
    EXPECT_NE(show, lower);
    EXPECT_EQ(PodcastShow::fromJson(show.toJson()), show);
    // All five keys are written, although author and artwork are empty here.
    EXPECT_EQ(show.toJson().size(), 5);

    // Unknown keys are ignored, but each of the five must be present; null does not pass for an
    // empty text.
    expectDecoding<PodcastShow>({
        {R"({"title":"T","author":"","feedURL":"f","artworkURL":"","genre":"","extra":1})", true},
        {R"({"title":"T","author":"","feedURL":"f","artworkURL":""})", false},
        {R"({"title":"T","author":null,"feedURL":"f","artworkURL":"","genre":""})", false},
    });
}

TEST(PodcastEpisode, FormattedDuration)
{
    // Zero, negative and non-finite durations give no text, nor does 2^63, the first value too
    // large for a signed 64-bit integer. Fractions are cut off, so 59.9 gives 0:59. Minutes are
    // padded once hours precede them: 3725 is 3600 + 2 * 60 + 5, so 1:02:05. Hours run on past a
    // day.
    const std::pair<double, const char *> cases[] = {
        {0, ""},
        {-5, ""},
        {std::nan(""), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {9223372036854775808.0, ""},
        {59.9, "0:59"},
        {754, "12:34"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {3725, "1:02:05"},
        {25 * 3600 + 61, "25:01:01"},
    };
    for (const auto &[seconds, expected] : cases) {
        PodcastEpisode episode;
        episode.durationSeconds = seconds;
        EXPECT_EQ(episode.formattedDuration(), QString::fromUtf8(expected)) << seconds;
    }
}

TEST(PodcastEpisode, JsonFormIdentityAndEquality)
{
    PodcastEpisode episode {QStringLiteral("Show"), QStringLiteral("Episode 1"),
        QStringLiteral("https://Cdn.example/1.MP3"), QStringLiteral("21. des. 2026"), 1800.5, QString()};
    EXPECT_EQ(PodcastEpisode::fromJson(episode.toJson()), episode);
    // The id is the audio address in lower case, while the episode keeps its own spelling.
    EXPECT_EQ(episode.id(), QStringLiteral("https://cdn.example/1.mp3"));

    // 0.0 and -0.0 compare equal but differ in their bits. Equal episodes must hash alike, or a
    // hash container could hold both, so the hash can't rest on the raw bits.
    PodcastEpisode zero = episode;
    zero.durationSeconds = 0.0;
    PodcastEpisode negativeZero = episode;
    negativeZero.durationSeconds = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));

    // The duration must be a JSON number; the string "0" is not converted, and a missing key
    // fails.
    expectDecoding<PodcastEpisode>({
        {R"({"showTitle":"S","title":"T","audioURL":"a","pubDate":"","durationSeconds":0,"artworkURL":""})", true},
        {R"({"showTitle":"S","title":"T","audioURL":"a","pubDate":"","durationSeconds":"0","artworkURL":""})", false},
        {R"({"showTitle":"S","title":"T","audioURL":"a","pubDate":"","artworkURL":""})", false},
    });
}

TEST(StationHealthRecord, UptimeAndTooltip)
{
    // Builds a record from the four values the tooltip depends on.
    const auto record = [](HealthStatus status, std::optional<qint64> latency, qint64 total, qint64 succeeded) {
        StationHealthRecord r;
        r.status = status;
        r.latencyMs = latency;
        r.checksTotal = total;
        r.checksSucceeded = succeeded;
        return r;
    };
    // The percentage is rounded to the nearest whole number: 2 of 3 gives 67, 1 of 3 gives 33, and
    // 1 of 8, which is 12.5, gives 13. Without checks there is no figure, and the tooltip leaves
    // out the parts that have no value. While checking, it shows neither, although the uptime is
    // still 50.
    const struct
    {
        StationHealthRecord record;
        std::optional<qint64> uptime;
        const char *tooltip;
    } cases[] = {
        {record(HealthStatus::unknown, {}, 0, 0), {}, "Ikke sjekket ennå"},
        {record(HealthStatus::checking, {}, 2, 1), 50, "Sjekker tilkobling …"},
        {record(HealthStatus::online, 240, 10, 9), 90, "Online · 240 ms · Oppetid 90%"},
        {record(HealthStatus::online, {}, 0, 0), {}, "Online"},
        {record(HealthStatus::slow, {}, 0, 0), {}, "Treg tilkobling"},
        {record(HealthStatus::slow, 1200, 3, 2), 67, "Treg tilkobling · 1200 ms · Oppetid 67%"},
        {record(HealthStatus::offline, {}, 4, 3), 75, "Offline · Oppetid 75%"},
        {record(HealthStatus::offline, {}, 0, 0), {}, "Offline"},
        {record(HealthStatus::offline, {}, 8, 1), 13, "Offline · Oppetid 13%"},
        {record(HealthStatus::online, 5, 3, 1), 33, "Online · 5 ms · Oppetid 33%"},
        // Corrupt counts whose percentage does not fit: no figure rather than a wrong one.
        {record(HealthStatus::offline, {}, 1, std::numeric_limits<qint64>::max()), {}, "Offline"},
    };
    for (const auto &c : cases) {
        // Checked apart from the tooltip, which does not show the figure in the checking state.
        EXPECT_EQ(c.record.uptimePercent(), c.uptime) << c.tooltip;
        EXPECT_EQ(c.record.summaryTooltip(), QString::fromUtf8(c.tooltip));
    }
}

TEST(StationHealthRecord, JsonFormOmitsAbsentValues)
{
    StationHealthRecord plain;
    plain.status = HealthStatus::offline;
    plain.checksTotal = 2;
    const QJsonObject written = plain.toJson();
    // Absent values leave no key, so reading them back gives empty optionals again.
    EXPECT_FALSE(written.contains(QLatin1String("latencyMs")));
    EXPECT_FALSE(written.contains(QLatin1String("lastChecked")));
    EXPECT_EQ(written.value(QLatin1String("status")).toString(), QStringLiteral("offline"));
    EXPECT_EQ(StationHealthRecord::fromJson(written), plain);

    StationHealthRecord full = plain;
    full.latencyMs = 312;
    // The 250 ms must survive the round trip, since equality with the original is required.
    full.lastChecked = QDateTime::fromMSecsSinceEpoch(1766300000250, Qt::UTC);
    EXPECT_EQ(StationHealthRecord::fromJson(full.toJson()), full);

    // Null counts as absent for the two optional keys. The status must match in case, both counts
    // are required where tested as whole numbers, and a latency given as text makes the record
    // fail instead of being dropped.
    expectDecoding<StationHealthRecord>({
        {R"({"status":"online","checksTotal":1,"checksSucceeded":1,"latencyMs":null,"lastChecked":null})", true},
        {R"({"status":"Online","checksTotal":1,"checksSucceeded":1})", false},
        {R"({"status":"online","checksSucceeded":1})", false},
        {R"({"status":"online","checksTotal":1,"checksSucceeded":1,"latencyMs":"12"})", false},
        {R"({"status":"online","checksTotal":1.5,"checksSucceeded":1})", false},
    });
}

} // namespace
