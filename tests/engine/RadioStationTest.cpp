/*
 * Checks a RadioStation as a plain value: which addresses count as playable, how display texts and
 * the dial position are derived, and what survives a trip through JSON. station() builds a value
 * in memory for the getters and toJson(), while decode() enters through fromJson(), and tests then
 * alter single fields. The literals are the contract, so a new text format, JSON key or preset
 * entry has to be matched here.
 */
#include "engine/RadioStation.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace {

RadioStation station(const QString &country = {}, const QString &tags = {}, const QString &codec = {},
                     qint64 bitrate = 0)
{
    RadioStation s;
    s.name = QStringLiteral("Test");
    s.streamURL = QStringLiteral("https://example.org/live");
    s.country = country;
    s.tags = tags;
    s.codec = codec;
    s.bitrate = bitrate;
    return s;
}

// Malformed JSON becomes an empty object in Qt and is then refused for want of a name, so a typo
// in a literal shows up as an empty optional, not as a parse error.
std::optional<RadioStation> decode(const char *json)
{
    return RadioStation::fromJson(QJsonDocument::fromJson(json).object());
}

TEST(RadioStation, PlayableAddressTest)
{
    const struct {
        const char *text;
        const char *expected; // nullptr: not playable
    } cases[] = {
        {" \n https://radio.example/live?x=1 \t", "https://radio.example/live?x=1"},
        {"HTTP://Radio.Example/Stream", "HTTP://Radio.Example/Stream"},
        {"HtTpS://radio.example", "https://radio.example"},
        {"ftp://radio.example/live", nullptr},
        {"radio.example/live", nullptr},
        {"http:///nohost", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const auto &c : cases) {
        RadioStation s = station();
        s.streamURL = QString::fromUtf8(c.text);
        // Stream and logo get the same text, so each row also requires url() and logoURL() to
        // accept and refuse alike.
        s.faviconURL = s.streamURL;
        if (c.expected) {
            // ASSERT leaves the test at once, which keeps the lines below from dereferencing an
            // empty optional; the remaining rows are then not run.
            ASSERT_TRUE(s.url().has_value()) << c.text;
            // Both sides pass through QUrl, which lowercases the host, so "Radio.Example" matches
            // however it was typed. The scheme is not compared.
            EXPECT_EQ(s.url()->host(), QUrl(QString::fromUtf8(c.expected)).host()) << c.text;
            EXPECT_EQ(s.url()->path(), QUrl(QString::fromUtf8(c.expected)).path()) << c.text;
            EXPECT_EQ(s.url()->query(), QUrl(QString::fromUtf8(c.expected)).query()) << c.text;
        } else {
            EXPECT_FALSE(s.url().has_value()) << c.text;
        }
        EXPECT_EQ(s.logoURL().has_value(), c.expected != nullptr) << c.text;
    }
}

TEST(RadioStation, DisplayTexts)
{
    EXPECT_EQ(station(QStringLiteral("Norway")).displaySubtitle(), QStringLiteral("Norway"));
    // A blank country counts as none once trimmed, and with no tags either the fixed fallback text
    // appears.
    EXPECT_EQ(station(QStringLiteral("   ")).displaySubtitle(), QStringLiteral("Nettradio"));
    EXPECT_EQ(station({}, QStringLiteral("  Jazz, Blues ")).displaySubtitle(), QStringLiteral("Jazz, Blues"));
    EXPECT_EQ(station(QStringLiteral(" Norway"), QStringLiteral("Jazz")).displaySubtitle(),
              QStringLiteral("Norway \u00B7 Jazz"));

    // Codec is trimmed and uppercased, and a bitrate is shown only above 0: 192 gives "192 kbps",
    // while 0 and -5 drop the part together with its separator.
    EXPECT_EQ(station({}, {}, QStringLiteral("AAC"), 192).signalDescription(),
              QStringLiteral("DIREKTE  /  AAC  /  192 kbps"));
    EXPECT_EQ(station({}, {}, QStringLiteral(" aac "), 0).signalDescription(), QStringLiteral("DIREKTE  /  AAC"));
    EXPECT_EQ(station({}, {}, {}, -5).signalDescription(), QStringLiteral("DIREKTE"));

    EXPECT_EQ(station({}, {}, QStringLiteral("FLAC"), 1411).formatBadge(), QStringLiteral("FLAC \u00B7 1411k"));
    EXPECT_EQ(station({}, {}, QStringLiteral("mp3"), 128).formatBadge(), QStringLiteral("MP3 \u00B7 128k"));
    EXPECT_EQ(station({}, {}, QStringLiteral("ogg"), 0).formatBadge(), QStringLiteral("OGG"));
    // With no codec the badge is the bitrate alone, without a leading dot; with neither it is
    // empty.
    EXPECT_EQ(station({}, {}, {}, 64).formatBadge(), QStringLiteral("64k"));
    EXPECT_EQ(station({}, {}, {}, 0).formatBadge(), QString());
}

// The name is hashed byte by byte, h = (h * 31 + byte) & 0x7FFF, and h % 99 picks one of 99 steps
// of 0.2 from 88.1 upwards. An empty name leaves h at 0 and so gives 88.1; "NRK P1" ends at h =
// 8602, 8602 % 99 = 88, giving 105.7.
TEST(RadioStation, DialFrequencyFoldsTheUtf8Name)
{
    RadioStation s = station();
    s.name.clear();
    EXPECT_DOUBLE_EQ(s.dialFrequency(), 88.1);
    s.name = QStringLiteral("A"); // h = 65, k = 65
    EXPECT_DOUBLE_EQ(s.dialFrequency(), 65 * 0.2 + 88.1);
    s.name = QStringLiteral("NRK P1"); // bytes folded with the 15-bit mask
    quint32 h = 0;
    for (unsigned char b : QByteArray("NRK P1"))
        h = (h * 31 + b) & 0x7FFF;
    EXPECT_DOUBLE_EQ(s.dialFrequency(), double(h % 99) * 0.2 + 88.1);
    // "Øst" starts with the bytes 195 and 152; read as signed char they would be negative and move
    // the station. Here h ends at 27990, 27990 % 99 = 72, giving 102.5.
    s.name = QStringLiteral("\u00D8st"); // bytes above 0x7F count as unsigned
    h = 0;
    for (unsigned char b : QByteArray("\xC3\x98st"))
        h = (h * 31 + b) & 0x7FFF;
    EXPECT_DOUBLE_EQ(s.dialFrequency(), double(h % 99) * 0.2 + 88.1);
    EXPECT_GE(s.dialFrequency(), 88.1);
    // The top step is 98 * 0.2 + 88.1 = 107.7; the extra 0.01 absorbs floating-point rounding.
    EXPECT_LE(s.dialFrequency(), 107.71);
}

TEST(RadioStation, DecodesLeniently)
{
    const auto minimal = decode(R"({"name":"X","streamURL":"http://x.example"})");
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->id.isNull());
    EXPECT_EQ(minimal->country, QString());
    EXPECT_EQ(minimal->bitrate, 0);
    EXPECT_FALSE(minimal->isFavorite);
    EXPECT_TRUE(minimal->fallbackURLs.isEmpty());

    // Name and stream address are the two required keys: absent, null or of another type, they
    // refuse the whole record.
    EXPECT_FALSE(decode(R"({"streamURL":"http://x.example"})"));
    EXPECT_FALSE(decode(R"({"name":"X"})"));
    EXPECT_FALSE(decode(R"({"name":null,"streamURL":"http://x.example"})"));
    EXPECT_FALSE(decode(R"({"name":5,"streamURL":"http://x.example"})"));

    // A wrong type in an optional field costs that field alone, which falls back to its default.
    // One non-string entry empties the whole fallback list, and an unreadable id is replaced by a
    // non-null one. The address "u" passes because decoding does not ask whether it is playable.
    const auto loose = decode(R"({"id":"not-a-uuid","name":"X","streamURL":"u","bitrate":"128",
        "isFavorite":"yes","fallbackURLs":["a",1],"country":7,"extra":true})");
    ASSERT_TRUE(loose);
    EXPECT_FALSE(loose->id.isNull());
    EXPECT_EQ(loose->bitrate, 0);
    EXPECT_FALSE(loose->isFavorite);
    EXPECT_TRUE(loose->fallbackURLs.isEmpty());
    EXPECT_EQ(loose->country, QString());
    // A fractional bitrate is dropped to 0, not rounded to 128 or 129.
    EXPECT_EQ(decode(R"({"name":"X","streamURL":"u","bitrate":128.5})")->bitrate, 0);
    EXPECT_EQ(decode(R"({"name":"X","streamURL":"u","bitrate":320})")->bitrate, 320);
}

TEST(RadioStation, RoundTripKeepsEveryFieldAndWritesEveryKey)
{
    RadioStation s = station(QStringLiteral("Norway"), QStringLiteral("Jazz"), QStringLiteral("AAC"), 192);
    // Values unlike the defaults matter here: a field left at its default would come back equal
    // even if toJson() had lost it.
    s.isFavorite = true;
    s.faviconURL = QStringLiteral("https://example.org/logo.png");
    s.fallbackURLs = {QStringLiteral("https://a.example"), QStringLiteral("https://b.example")};
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.keys().size(), 10);
    // QUuid prints lowercase, so the uppercase form in the JSON is a deliberate part of the
    // format.
    EXPECT_EQ(json.value(QLatin1String("id")).toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(RadioStation::fromJson(json), s);
    EXPECT_EQ(RadioStation::fromJson(station().toJson())->fallbackURLs, QStringList());
    // An empty list is still written as an array, so the key is present for stations without
    // fallbacks.
    EXPECT_TRUE(station().toJson().value(QLatin1String("fallbackURLs")).isArray());
}

TEST(RadioStation, EqualityAndHashIncludeTheId)
{
    const RadioStation a = station();
    // The copy carries the id along, which is why the two start out equal.
    RadioStation b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
    // Unequal values may share a hash in principle; the check relies on that being extremely
    // unlikely.
    EXPECT_NE(qHash(a), qHash(b));
    RadioStation c = a;
    c.fallbackURLs = {QStringLiteral("x")};
    EXPECT_NE(qHash(a), qHash(c));
}

TEST(RadioStation, PresetTables)
{
    const auto check = [](const QList<RadioStation> &table, int count) {
        EXPECT_EQ(table.size(), count);
        QSet<QUuid> ids;
        for (const RadioStation &s : table) {
            EXPECT_TRUE(s.url().has_value()) << s.name.toStdString();
            for (const QString &fallback : s.fallbackURLs)
                EXPECT_TRUE(validStreamURL(fallback).has_value()) << fallback.toStdString();
            // The set swallows repeats, so 13 stations of which two share an id would leave 12 and
            // fail the count below.
            ids.insert(s.id);
        }
        EXPECT_EQ(ids.size(), count);
    };
    check(RadioStation::presets(), 13);
    check(RadioStation::punkPresets(), 11);
    check(RadioStation::reggaePresets(), 10);

    // Must stay a reference: the address comparison at the end would fail on a copy.
    const auto &presets = RadioStation::presets();
    EXPECT_EQ(presets[0].name, QStringLiteral("NRK P1"));
    EXPECT_EQ(presets[0].fallbackURLs.size(), 2);
    EXPECT_EQ(presets[8].name, QStringLiteral("Radio Paradise (FLAC Hi-Fi)"));
    EXPECT_EQ(presets[8].bitrate, 1411);
    EXPECT_EQ(presets[12].fallbackURLs.size(), 0);
    int favourites = 0;
    for (const RadioStation &s : presets) {
        favourites += s.isFavorite;
        EXPECT_TRUE(s.logoURL().has_value());
    }
    EXPECT_EQ(favourites, 8);
    EXPECT_EQ(RadioStation::punkPresets()[2].name, QStringLiteral("Rock Antenne \u2014 Punk Rock"));
    EXPECT_EQ(RadioStation::punkPresets()[4].fallbackURLs.size(), 1);
    EXPECT_EQ(&RadioStation::presets(), &presets); // built once
}

} // namespace
