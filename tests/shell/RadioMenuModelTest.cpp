/*
 * Checks the static text builders of RadioMenuModel as plain functions, without a window: a
 * playback state gives the play item's label, and the current episode, station, live title, sleep
 * time and alarm give the now-playing lines. Both tests walk a table and print the case that
 * failed.
 */
#include "shell/app/RadioMenuModel.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(RadioMenu, PlayItemReadsPauseWhilePlaybackIsActive)
{
    // Connecting and reconnecting count as active, so the item reads Pause before sound has
    // started. After a failure it offers to play again, as when idle.
    const QList<std::pair<RadioPlaybackState, QString>> cases = {
        {RadioPlaybackState::idle(), "Spill av"},
        {RadioPlaybackState::paused(), "Spill av"},
        {RadioPlaybackState::failed("Borte"), "Spill av"},
        {RadioPlaybackState::connecting(), "Pause"},
        {RadioPlaybackState::reconnecting(3), "Pause"},
        {RadioPlaybackState::playing(), "Pause"},
    };
    for (const auto &[state, label] : cases)
        EXPECT_EQ(RadioMenuModel::playPauseText(state), label) << int(state.kind);
}

TEST(RadioMenu, NowPlayingLinesPreferTheEpisodeThenTheStation)
{
    RadioStation station;
    station.name = QStringLiteral("NRK P3");
    PodcastEpisode episode;
    episode.showTitle = QStringLiteral("Lydverket");
    episode.title = QStringLiteral("Episode 12");
    // Left at its defaults and expected to add no line, so a new AlarmConfig has to be disabled.
    AlarmConfig alarmOff;
    AlarmConfig alarmOn;
    alarmOn.enabled = true;
    alarmOn.hour = 7;
    alarmOn.minute = 5;
    const std::optional<QString> none;
    const std::optional<QString> liveTitle = QStringLiteral("Röyksopp — Eple");
    const std::optional<QString> sleep = QStringLiteral("12:34");

    struct Case
    {
        const char *name;
        std::optional<PodcastEpisode> episode;
        std::optional<RadioStation> station;
        std::optional<QString> liveTitle;
        std::optional<QString> sleep;
        AlarmConfig alarm;
        QStringList lines;
    };
    // With nothing current the list is empty even though title, timer and alarm are given. An
    // episode hides both the station and its live title. The timer comes before the alarm, whose
    // parts are padded to two digits: 7 and 5 read 07:05.
    const QList<Case> cases = {
        {"nothing current", {}, {}, liveTitle, sleep, alarmOn, {}},
        {"station without a title", {}, station, none, none, alarmOff, {"NRK P3"}},
        {"station with a title", {}, station, liveTitle, none, alarmOff, {"NRK P3", "Röyksopp — Eple"}},
        {"episode wins", episode, station, liveTitle, none, alarmOff, {"Lydverket", "Episode 12"}},
        {"timer and alarm", {}, station, none, sleep, alarmOn, {"NRK P3", "Sleep timer: 12:34", "Vekkerklokke: 07:05"}},
        {"episode with alarm", episode, {}, none, none, alarmOn, {"Lydverket", "Episode 12", "Vekkerklokke: 07:05"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RadioMenuModel::nowPlayingLines(c.episode, c.station, c.liveTitle, c.sleep, c.alarm), c.lines)
            << c.name;
}

} // namespace
