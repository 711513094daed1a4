/*
 * Pins down the Norwegian texts and the inks that consoleContent() gives for a playback state, a
 * station, an episode and a live artist and title. A table of cases runs through the function row
 * by row, and the fields of each result are compared; a second test takes a station that has only
 * a name. Inputs and results are plain values, so no window is needed.
 */
#include "support/QtPrinters.h"
#include "tuner/TunerConsole.h"

#include <gtest/gtest.h>

namespace {

// Country and tags make the subtitle, codec and bitrate the source line, so a changed value here
// needs the same change in `subtitle` or `signal` below.
RadioStation station(const QString &name)
{
    RadioStation s;
    s.name = name;
    s.streamURL = QStringLiteral("http://127.0.0.1:9/live.mp3");
    s.country = QStringLiteral("Norge");
    s.tags = QStringLiteral("punk,oi");
    s.codec = QStringLiteral("mp3");
    s.bitrate = 128;
    return s;
}

// The show's title becomes the heading; the episode's own title is the detail while playing or
// paused, though not while connecting.
PodcastEpisode episode()
{
    PodcastEpisode e;
    e.showTitle = QStringLiteral("Kveldsprat");
    e.title = QStringLiteral("Episode 12: Vinyl");
    e.audioURL = QStringLiteral("http://127.0.0.1:9/e12.mp3");
    return e;
}

struct Row
{
    const char *name;
    // In order: state, station, episode, live artist, live title. `{}` leaves an entry absent,
    // while QString() is present but empty, and for the live title the two give different results.
    ConsoleInputs inputs;
    ConsoleContent expected;
};

// In the table the status has this ink only while playing. The detail has it when an episode or a
// live title is present, even if another text is shown: reconnecting with a live title gives the
// lost-connection text in accent.
constexpr ConsoleInk accent = ConsoleInk::accent;
constexpr ConsoleInk muted = ConsoleInk::muted;

TEST(ConsoleContent, FollowsStateStationEpisodeAndLiveTitle)
{
    const RadioStation oslo = station(QStringLiteral("Radio Oslo"));
    const QString subtitle = QStringLiteral("Norge \u00B7 punk,oi");
    // The codec is given as `mp3` and expected in capitals.
    const QString signal = QStringLiteral("DIREKTE  /  MP3  /  128 kbps");
    const QString lost = QStringLiteral("Mistet nettforbindelsen \u2014 gjenoppkobler \u2026");
    // An episode outranks a station when both are given, as in the podcast connecting row. A live
    // artist counts only together with a title: alone it leaves the subtitle, and with an empty
    // title the detail is empty. A line break becomes one blank, even as a carriage return and
    // line feed pair.
    const QList<Row> rows = {
        {"reconnecting with a live title", {RadioPlaybackState::reconnecting(2), oslo, {}, {}, QStringLiteral("Sang")},
            {QStringLiteral("GJENOPPKOBLER (2)"), muted, QStringLiteral("Radio Oslo"), lost, accent, signal}},
        {"reconnecting, attempt 3, nothing known", {RadioPlaybackState::reconnecting(3), oslo, {}, {}, {}},
            {QStringLiteral("GJENOPPKOBLER (3)"), muted, QStringLiteral("Radio Oslo"), lost, muted, signal}},
        {"failed with nothing set", {RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd")), {}, {}, {}, {}},
            {QStringLiteral("FEIL VED TILKOBLING"), muted, QStringLiteral("Velg en kanal"),
                QStringLiteral("Tidsavbrudd"), muted, QStringLiteral("FFMPEG  /  LINUX")}},
        {"idle with nothing set", {RadioPlaybackState::idle(), {}, {}, {}, {}},
            {QStringLiteral("KLAR"), muted, QStringLiteral("Velg en kanal"),
                QStringLiteral("Velg blant norske kanaler eller s\u00F8k"), muted, QStringLiteral("FFMPEG  /  LINUX")}},
        {"podcast connecting", {RadioPlaybackState::connecting(), oslo, episode(), {}, {}},
            {QStringLiteral("KOBLER TIL"), muted, QStringLiteral("Kveldsprat"),
                QStringLiteral("Laster podcast-episode \u2026"), accent, QStringLiteral("PODCAST  /  GSTREAMER")}},
        {"station connecting", {RadioPlaybackState::connecting(), oslo, {}, {}, {}},
            {QStringLiteral("KOBLER TIL"), muted, QStringLiteral("Radio Oslo"),
                QStringLiteral("Kobler til radiostr\u00F8m \u2026"), muted, signal}},
        {"podcast playing", {RadioPlaybackState::playing(), {}, episode(), {}, {}},
            {QStringLiteral("PODCAST"), accent, QStringLiteral("Kveldsprat"), QStringLiteral("Episode 12: Vinyl"),
                accent, QStringLiteral("PODCAST  /  GSTREAMER")}},
        {"podcast paused", {RadioPlaybackState::paused(), {}, episode(), {}, {}},
            {QStringLiteral("PODCAST \u00B7 PAUSE"), muted, QStringLiteral("Kveldsprat"),
                QStringLiteral("Episode 12: Vinyl"), accent, QStringLiteral("PODCAST  /  GSTREAMER")}},
        {"station paused", {RadioPlaybackState::paused(), oslo, {}, {}, {}},
            {QStringLiteral("PAUSE"), muted, QStringLiteral("Radio Oslo"), subtitle, muted, signal}},
        {"artist and title",
            {RadioPlaybackState::playing(), oslo, {}, QStringLiteral("Ramones"), QStringLiteral("Judy")},
            {QStringLiteral("DIREKTESENDING"), accent, QStringLiteral("Radio Oslo"),
                QStringLiteral("Ramones \u2014 Judy"), accent, signal}},
        {"title alone", {RadioPlaybackState::playing(), oslo, {}, {}, QStringLiteral("Judy")},
            {QStringLiteral("DIREKTESENDING"), accent, QStringLiteral("Radio Oslo"), QStringLiteral("Judy"), accent,
                signal}},
        {"empty artist with a title", {RadioPlaybackState::playing(), oslo, {}, QString(), QStringLiteral("Judy")},
            {QStringLiteral("DIREKTESENDING"), accent, QStringLiteral("Radio Oslo"), QStringLiteral("Judy"), accent,
                signal}},
        {"artist with a present but empty title",
            {RadioPlaybackState::playing(), oslo, {}, QStringLiteral("Ramones"), QString()},
            {QStringLiteral("DIREKTESENDING"), accent, QStringLiteral("Radio Oslo"), QString(), accent, signal}},
        {"no detail: the subtitle", {RadioPlaybackState::playing(), oslo, {}, QStringLiteral("Ramones"), {}},
            {QStringLiteral("DIREKTESENDING"), accent, QStringLiteral("Radio Oslo"), subtitle, muted, signal}},
        {"line breaks read as blanks",
            {RadioPlaybackState::playing(), station(QStringLiteral("Radio\nOslo")), {}, {}, QStringLiteral("Ja\r\nvi")},
            {QStringLiteral("DIREKTESENDING"), accent, QStringLiteral("Radio Oslo"), QStringLiteral("Ja vi"), accent,
                signal}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ConsoleContent content = consoleContent(row.inputs);
        EXPECT_EQ(content.status, row.expected.status);
        EXPECT_EQ(content.statusInk, row.expected.statusInk);
        EXPECT_EQ(content.title, row.expected.title);
        // Null and empty QStrings compare equal, so the row that expects QString() accepts either.
        EXPECT_EQ(content.detail, row.expected.detail);
        EXPECT_EQ(content.detailInk, row.expected.detailInk);
        EXPECT_EQ(content.source, row.expected.source);
    }
}

TEST(ConsoleContent, StationWithoutCodecOrBitrateIsJustLive)
{
    RadioStation bare;
    bare.name = QStringLiteral("Bare");
    // Without codec and bitrate their parts go together with the separators, leaving the first
    // word.
    EXPECT_EQ(consoleContent({RadioPlaybackState::idle(), bare, {}, {}, {}}).source, QStringLiteral("DIREKTE"));
    // With neither country nor tags, a fixed word takes the subtitle's place.
    EXPECT_EQ(consoleContent({RadioPlaybackState::idle(), bare, {}, {}, {}}).detail, QStringLiteral("Nettradio"));
}

} // namespace
