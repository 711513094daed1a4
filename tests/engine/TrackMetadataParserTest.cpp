/*
 * Feeds raw live titles to TrackMetadataParser::parse() and compares the artist and title it
 * splits out. Each table row runs as a test of its own through the parameterized fixture, so one
 * failing row does not hide the others.
 */
#include "engine/TrackMetadataParser.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *raw;
    const char *artist; // nullptr: no artist
    const char *title;
};

class TrackMetadataParserTest : public ::testing::TestWithParam<Case>
{};

TEST_P(TrackMetadataParserTest, SplitsLiveTitle)
{
    const Case &c = GetParam();
    const auto result = TrackMetadataParser::parse(QString::fromUtf8(c.raw));
    // Comparing against an optional makes a missing artist fail cleanly instead of being
    // dereferenced. In the other branch the message is evaluated only on failure, when an artist
    // does exist.
    if (c.artist)
        EXPECT_EQ(result.artist, std::optional<QString>(QString::fromUtf8(c.artist)));
    else
        EXPECT_FALSE(result.artist.has_value()) << result.artist->toStdString();
    EXPECT_EQ(result.title, QString::fromUtf8(c.title));
}

// The rows fix the precedence. Outer blanks go first, so "Left - " has no spaced dash left to
// split at. A short prefix ending in ": " is dropped, then a spaced dash wins over a bar, and a
// hyphen inside a word never splits. The last comma reverses the roles, with the artist behind it,
// but only up to 45 characters: 46 leave the text whole.
INSTANTIATE_TEST_SUITE_P(Cases, TrackMetadataParserTest,
    ::testing::Values(
        Case{"  Kaizers Orchestra  -  Kontroll på kontinentet ", "Kaizers Orchestra", "Kontroll på kontinentet"},
        Case{"Röyksopp — Eple", "Röyksopp", "Eple"},
        Case{"Röyksopp – Eple", "Röyksopp", "Eple"},
        Case{"Jean-Michel Jarre", nullptr, "Jean-Michel Jarre"},
        Case{"NRK P3: Astrid S - Hurts So Good", "Astrid S", "Hurts So Good"},
        // 33 characters before ": " stay, and the prefix is then part of the artist.
        Case{"abcdefghijklmnopqrstuvwxyz0123456: A - B", "abcdefghijklmnopqrstuvwxyz0123456: A", "B"},
        // 32 user-perceived characters, some of them several code points long.
        Case{"\u00E5\u00E5\u00E5\u00E5\u00E5\u00E5\u00E5\u00E5"
             "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
             "\U0001F1F3\U0001F1F4\U0001F1F3\U0001F1F4abcdefghijkl: X - Y",
             "X", "Y"},
        Case{"Interlude: The Song", nullptr, "The Song"},
        Case{"Ends with colon: ", nullptr, "Ends with colon:"},
        Case{"A | B - C", "A | B", "C"},
        Case{"A | B", "A", "B"},
        Case{" - only right", nullptr, "- only right"},
        Case{"Left - ", nullptr, "Left -"},
        Case{"x -  - y", "x", "- y"},
        Case{"Take On Me, a-ha", "a-ha", "Take On Me"},
        Case{"One, Two, Three", "Three", "One, Two"},
        Case{"Song, 1234567890123456789012345678901234567890123456", nullptr,
             "Song, 1234567890123456789012345678901234567890123456"},
        Case{"Song, 123456789012345678901234567890123456789012345", "123456789012345678901234567890123456789012345",
             "Song"},
        Case{"", nullptr, ""},
        Case{" \t\n ", nullptr, ""}));

} // namespace
