/*
 * Checks what a saved song yields for searching and matching: the raw query, the cleaned query,
 * the case-blind key and the search page of each streaming service. The song() helper builds the
 * track, and the tables compare its texts with exact strings. The second half asks whether the
 * desktop has an app for a service, both directly and through a coroutine. There a FakeWorkspace
 * stands in for the desktop: its handlers map URL schemes to desktop files, and it records the
 * schemes it was asked about.
 */
#include "services/DiscoveredTrack.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Decodes both texts as UTF-8, so letters such as ø and the no-break space reach the track intact.
// The station name is fixed, and no expected text contains it.
DiscoveredTrack song(const char *artist, const char *title)
{
    DiscoveredTrack track;
    track.artist = QString::fromUtf8(artist);
    track.title = QString::fromUtf8(title);
    track.stationName = QStringLiteral("NRK P3");
    return track;
}

struct TextCase
{
    const char *artist;
    const char *title;
    // The raw query joins artist and title with one space and keeps the blanks inside and at the
    // end, as "Mø   Lean On\t" shows.
    const char *searchQuery;
    const char *cleaned;
};

TEST(SavedSongTexts, SearchTextsFromWhatTheStreamSaid)
{
    // Cleaning drops bracketed parts, commas and what follows a featuring mark, but "feat" in
    // "Defeated" and "ft" in "Left" must not cut. A short prefix goes with its colon: "P3 Hit" has
    // 6 characters. "A station whose name is longer Now" has 34, so it stays, and "Firestone:"
    // stays because nothing follows the colon.
    const TextCase cases[] = {
        {"", "Song", "Song", "Song"},
        {"Kate Bush", "Running Up That Hill (A Deal with God) [2018 Remaster]",
            "Kate Bush Running Up That Hill (A Deal with God) [2018 Remaster]", "Kate Bush Running Up That Hill"},
        {"Artist A", "Song (Radio Edit) feat. Artist B", "Artist A Song (Radio Edit) feat. Artist B", "Artist A Song"},
        {"", "Song, Part 2 FT. Someone", "Song, Part 2 FT. Someone", "Song Part 2"},
        {"Defeated", "Left Behind", "Defeated Left Behind", "Defeated Left Behind"},
        {"P3", "Hit: Song Name", "P3 Hit: Song Name", "Song Name"},
        {"A station whose name is longer", "Now: Song", "A station whose name is longer Now: Song",
            "A station whose name is longer Now: Song"},
        {"Kygo", "Firestone:  ", "Kygo Firestone:  ", "Kygo Firestone:"},
        {"  ", " \n", "", ""},
        {"Mø", "  Lean On\t", "Mø   Lean On\t", "Mø Lean On"},
        {"Ane Brun", "Do You Remember\u00a0(Live)", "Ane Brun Do You Remember\u00a0(Live)", "Ane Brun Do You Remember"},
    };
    for (const TextCase &c : cases) {
        const DiscoveredTrack track = song(c.artist, c.title);
        EXPECT_EQ(track.searchQuery(), QString::fromUtf8(c.searchQuery)) << c.title;
        EXPECT_EQ(track.cleanedSearchQuery(), QString::fromUtf8(c.cleaned)) << c.title;
    }

    // The prefix rule counts what a reader sees: 32 characters (one of them a flag made of two code points) pass.
    const QString prefix = QString(31, QLatin1Char('x')) + QStringLiteral("\U0001F1F3\U0001F1F4");
    // The prefix is 35 UTF-16 units long, since the flag alone takes four, so a rule based on
    // QString::size() would refuse it.
    EXPECT_EQ(song("", (prefix + QStringLiteral(": Tune")).toUtf8().constData()).cleanedSearchQuery(),
        QStringLiteral("Tune"));
    // One more letter makes 33 visible characters, and the whole text stays, colon included.
    EXPECT_EQ(song("", (prefix + QStringLiteral("y: Tune")).toUtf8().constData()).cleanedSearchQuery(),
        prefix + QStringLiteral("y: Tune"));
}

TEST(SavedSongTexts, SongKeyIgnoresCaseAndOuterBlanks)
{
    // The separator stays even when the artist is empty.
    EXPECT_EQ(song("", "Song").normalizedKey(), QStringLiteral("::song"));
    EXPECT_EQ(song("  KAIZERS Orchestra ", "Kontroll På Kontinentet\n").normalizedKey(),
        QStringLiteral("kaizers orchestra::kontroll på kontinentet"));
    // The static form must give the same key for another spelling of the same song, Å against å
    // included.
    EXPECT_EQ(DiscoveredTrack::songKey(QStringLiteral("Kaizers orchestra"), QStringLiteral("Kontroll på kontinentet")),
        song("  KAIZERS Orchestra ", "Kontroll På Kontinentet\n").normalizedKey());
}

TEST(SavedSongTexts, WebSearchPagesEncodeTheWholeText)
{
    // An unescaped ampersand would end the query value early, so this artist shows whether the
    // text is encoded.
    const DiscoveredTrack track = song("Simon & Garfunkel", "Mrs. Robinson");
    const QList<std::pair<StreamingService, const char *>> pages {
        {StreamingService::spotify, "https://open.spotify.com/search/Simon%20%26%20Garfunkel%20Mrs.%20Robinson"},
        {StreamingService::appleMusic, "https://music.apple.com/search?term=Simon%20%26%20Garfunkel%20Mrs.%20Robinson"},
        {StreamingService::tidal, "https://listen.tidal.com/search?q=Simon%20%26%20Garfunkel%20Mrs.%20Robinson"},
        {StreamingService::youtubeMusic,
            "https://music.youtube.com/search?q=Simon%20%26%20Garfunkel%20Mrs.%20Robinson"},
    };
    // A missing address becomes an empty QUrl, so the comparison fails with the service's name
    // instead of reading an empty optional.
    for (const auto &[service, page] : pages)
        EXPECT_EQ(track.streamingURL(service).value_or(QUrl()).toEncoded(), QByteArray(page))
            << qPrintable(rawValue(service));

    // Delimiters inside the text stay inside it; letters outside ASCII go as UTF-8.
    EXPECT_EQ(song("AC/DC", "1+1=2; #1? Blåbær").streamingURL(StreamingService::tidal).value_or(QUrl()).toEncoded(),
        QByteArray("https://listen.tidal.com/search?q=AC%2FDC%201%2B1%3D2%3B%20%231%3F%20Bl%C3%A5b%C3%A6r"));
    // QUrl::path() decodes by default, so this compares characters and not escapes.
    EXPECT_EQ(song("AC/DC", "T.N.T.").streamingURL(StreamingService::spotify).value_or(QUrl()).path(),
        QStringLiteral("/search/AC/DC T.N.T."))
        << "one path segment, decoded";

    // Blank artist and title leave nothing to search for, so no service gets an address.
    for (StreamingService service : allCases<StreamingService>())
        EXPECT_FALSE(song(" ", "\t").streamingURL(service)) << qPrintable(rawValue(service));
}

TEST(StreamingServiceApps, InstalledWhenTheDesktopNamesAHandlerForTheScheme)
{
    testsupport::FakeWorkspace desktop;
    EXPECT_FALSE(streamingService::isNativeAppInstalled(StreamingService::spotify));
    // The https handler is a decoy: a browser must not count as the app of Apple Music or YouTube
    // Music.
    desktop.handlers = {{QStringLiteral("spotify"), QStringLiteral("spotify.desktop")},
        {QStringLiteral("tidal"), QStringLiteral("tidal-hifi.desktop")},
        {QStringLiteral("https"), QStringLiteral("firefox.desktop")}};
    // Forgets the question asked above, so that the list compared at the end holds the four calls
    // below.
    desktop.asked.clear();
    EXPECT_TRUE(streamingService::isNativeAppInstalled(StreamingService::spotify));
    EXPECT_TRUE(streamingService::isNativeAppInstalled(StreamingService::tidal));
    EXPECT_FALSE(streamingService::isNativeAppInstalled(StreamingService::appleMusic));
    EXPECT_FALSE(streamingService::isNativeAppInstalled(StreamingService::youtubeMusic));
    EXPECT_EQ(desktop.asked, (QStringList {"spotify", "tidal", "music"})) << "YouTube Music has no scheme to ask about";
}

// Leaves *out empty until the answer arrives, which lets the test tell "not yet" from "no". The
// target must outlive the coroutine.
QCoro::Task<> installedInto(StreamingService service, std::optional<bool> *out)
{
    *out = co_await streamingService::isNativeAppInstalledAsync(service);
}

TEST(StreamingServiceApps, TheAsynchronousQueryGivesTheSameAnswersWhenTheDesktopGivesThem)
{
    testsupport::FakeWorkspace desktop;
    desktop.handlers = {{QStringLiteral("spotify"), QStringLiteral("spotify.desktop")},
        {QStringLiteral("https"), QStringLiteral("firefox.desktop")}};
    // Keeps the questions open until releaseAnswers(), so the state in between can be examined.
    desktop.holdAnswers = true;
    const std::pair<StreamingService, bool> cases[] = {
        {StreamingService::spotify, true},
        {StreamingService::appleMusic, false},
        {StreamingService::tidal, true}, // named while its answer is held
        {StreamingService::youtubeMusic, false},
    };
    std::optional<bool> answers[std::size(cases)];
    std::vector<QCoro::Task<>> queries;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        queries.push_back(installedInto(cases[i].first, &answers[i]));
    // Lets the event loop run for a while, so an answer given too early would show.
    testsupport::spin(50);
    EXPECT_EQ(desktop.heldAnswers, 3);
    EXPECT_FALSE(answers[0] || answers[1] || answers[2]) << "no answer before the desktop gives it";
    EXPECT_EQ(answers[3], false) << "YouTube Music asks nobody";

    // Must come before the release: the true expected for Tidal depends on the handler being there
    // when the answer is given.
    desktop.handlers.insert(QStringLiteral("tidal"), QStringLiteral("tidal-hifi.desktop"));
    desktop.releaseAnswers();
    ASSERT_TRUE(testsupport::waitFor([&] { return answers[0] && answers[1] && answers[2]; }));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(answers[i], cases[i].second) << qPrintable(rawValue(cases[i].first));
    // The questions go out in the order of the cases, with "music" for Apple Music.
    EXPECT_EQ(desktop.asked, (QStringList {"spotify", "music", "tidal"}));
}

} // namespace
