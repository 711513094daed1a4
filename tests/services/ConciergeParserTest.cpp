/*
 * Checks the parsing of free-text prompts into a ConciergeIntent and the chips shown for it. A
 * table pairs each prompt with the expected fields, which are assembled into a full intent and
 * compared with the parsed one; the chips are then read from the parsed intent. A second table
 * takes one keyword for each listed country and checks the code it leads to.
 */
#include "support/RecordPrinters.h"

#include "services/ConciergeParser.h"

#include <gtest/gtest.h>

namespace {

struct PromptCase
{
    const char *prompt;
    // With nullopt, both the code and the label are expected to keep their default values.
    std::optional<std::pair<const char *, const char *>> country; // code, label
    QStringList genres;
    const char *decade; // nullptr: none
    bool avoidTalk;
    bool preferHiFi;
    QStringList moods;
    const char *freeQuery;
    QStringList chips;
};

// Builds on a default intent, so a field the case leaves out must also be untouched by the parser.
// The original prompt is expected back unchanged, including outer spaces and case.
ConciergeIntent expectedIntent(const PromptCase &c)
{
    ConciergeIntent intent;
    intent.originalPrompt = QString::fromUtf8(c.prompt);
    if (c.country) {
        intent.countryCode = QString::fromUtf8(c.country->first);
        intent.countryLabel = QString::fromUtf8(c.country->second);
    }
    intent.genres = c.genres;
    if (c.decade)
        intent.decade = QString::fromUtf8(c.decade);
    intent.avoidTalk = c.avoidTalk;
    intent.preferHiFi = c.preferHiFi;
    intent.moodTags = c.moods;
    intent.freeQuery = QString::fromUtf8(c.freeQuery);
    return intent;
}

TEST(ConciergeParser, PromptsBecomeIntentsAndChips)
{
    using Country = std::pair<const char *, const char *>;
    // The free query is expected empty once a country, genre or decade is found. Moods or hi-fi
    // alone keep it, as "noe rolig for natta" and "Hi-Fi" show. Chips come in the order country,
    // genres, decade, little talk, hi-fi: the first prompt gives Norge, Jazz, 80s, Lite prat. The
    // free query becomes the chip when there is no other, and a blank prompt gives none.
    const PromptCase cases[] = {
        {"norsk jazz fra 80-tallet uten prat", Country {"NO", "Norge"}, {"jazz"}, "80s", true, false, {}, "",
            {"Norge", "Jazz", "80s", "Lite prat"}},
        // Table order decides, not the order of the words.
        {"svensk og norsk radio", Country {"NO", "Norge"}, {}, nullptr, false, false, {}, "", {"Norge"}},
        {"rock og jazz", std::nullopt, {"jazz", "rock"}, nullptr, false, false, {}, "", {"Jazz", "Rock"}},
        // Substrings without word boundaries.
        {"musikk fra dublin", Country {"IE", "Irland"}, {"reggae"}, nullptr, false, false, {}, "",
            {"Irland", "Reggae"}},
        {"ukulele", Country {"GB", "Storbritannia"}, {}, nullptr, false, false, {}, "", {"Storbritannia"}},
        {"1900s", std::nullopt, {}, "00s", false, false, {}, "", {"00s"}},
        {"1980s", std::nullopt, {}, "80s", false, false, {}, "", {"80s"}},
        // A broader tag keeps the plain rock, pop and jazz rows out.
        {"klassisk rock", std::nullopt, {"classic rock", "classical"}, nullptr, false, false, {}, "",
            {"Classic Rock", "Classical"}},
        {"progressive rock", std::nullopt, {"progressive rock"}, nullptr, false, false, {}, "", {"Progressive Rock"}},
        {"smooth jazz", std::nullopt, {"smooth jazz"}, nullptr, false, false, {}, "", {"Smooth Jazz"}},
        {"k-pop og pop", std::nullopt, {"kpop"}, nullptr, false, false, {}, "", {"Kpop"}},
        // Moods add three tags per group, repeats kept, and never become chips.
        {"noe rolig for natta", std::nullopt, {}, nullptr, false, false,
            {"chill", "ambient", "lofi", "chill", "jazz", "ambient"}, "noe rolig for natta", {"noe rolig for natta"}},
        {"hip hop til fest uten for mye prat, høy lydkvalitet", std::nullopt, {"hip hop"}, nullptr, true, true,
            {"dance", "electronic", "pop"}, "", {"Hip Hop", "Lite prat", "Hi-Fi"}},
        // The free query is trimmed, case kept; once a chip exists it does not show.
        {"  Hi-Fi \n", std::nullopt, {}, nullptr, false, true, {}, "Hi-Fi", {"Hi-Fi"}},
        {"NORSK JAZZ FRA KØBENHAVN", Country {"NO", "Norge"}, {"jazz"}, nullptr, false, false, {}, "",
            {"Norge", "Jazz"}},
        {"Radio Nova", std::nullopt, {}, nullptr, false, false, {}, "Radio Nova", {"Radio Nova"}},
        {" \t ", std::nullopt, {}, nullptr, false, false, {}, "", {}},
        {"", std::nullopt, {}, nullptr, false, false, {}, "", {}},
    };
    for (const PromptCase &c : cases) {
        // The prompts hold letters such as ø, so they are decoded as UTF-8; Latin-1 would turn
        // each into two characters and keywords such as "københavn" would not match.
        const ConciergeIntent intent = ConciergeParser::parse(QString::fromUtf8(c.prompt));
        EXPECT_EQ(intent, expectedIntent(c)) << c.prompt;
        // Takes the chips from the parsed intent, so a parsing error can show up in both checks.
        EXPECT_EQ(intent.summaryPills(), c.chips) << c.prompt;
    }
}

TEST(ConciergeParser, EveryCountryRowIsReachable)
{
    // Keywords match as substrings and an earlier row wins, so a keyword reaching its own code
    // shows that no earlier row catches it first. A new country row needs an entry here to be
    // covered.
    const std::pair<const char *, const char *> rows[]
        = {{"osaka", "JP"}, {"bergen", "NO"}, {"paris", "FR"}, {"london", "GB"}, {"berlin", "DE"}, {"stockholm", "SE"},
            {"københavn", "DK"}, {"california", "US"}, {"roma", "IT"}, {"madrid", "ES"}, {"bossa", "BR"},
            {"iceland", "IS"}, {"seoul", "KR"}, {"dublin", "IE"}, {"dutch", "NL"}, {"canadian", "CA"},
            {"australia", "AU"}, {"greece", "GR"}, {"finland", "FI"}, {"jamaicansk", "JM"}};
    for (const auto &[keyword, code] : rows) {
        EXPECT_EQ(ConciergeParser::parse(QString::fromUtf8(keyword)).countryCode, QString::fromUtf8(code)) << keyword;
    }
    // The loop compares codes alone; this checks a label, through a different keyword for the same
    // country as "seoul".
    EXPECT_EQ(ConciergeParser::parse(QStringLiteral("koreansk")).countryLabel, QStringLiteral("Sør-Korea"));
}

} // namespace
