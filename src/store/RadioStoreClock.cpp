/*
 * Two timers drive the store's time-based work. m_clock sends the current time through
 * handleClockTick() to position tracking, the sleep countdown and the alarm check; m_alarmRamp
 * starts when the alarm fires and raises the volume in steps. startClock() connects both, so it
 * has to run before any tick arrives. The sleep fade and the ramp go straight to the player
 * through applyVolume() and leave m_volume alone, so it can still serve as the level to return to
 * or ramp towards.
 */
#include "store/RadioStore.h"

#include "base/TextUtil.h"
#include "platform/SleepInhibitor.h"

#include <cmath>

// The one-second clock: the position of a playing episode, the sleep timer with its fade, and the radio alarm with
// its volume ramp. Everything here runs on the main thread.

void RadioStore::startClock()
{
    connect(&m_clock, &QTimer::timeout, this, [this] { handleClockTick(now()); });
    if (m_environment.clock.tickInterval.count() > 0) {
        m_clock.setTimerType(Qt::PreciseTimer); // every tick counts: the fifth-second saves and the fade steps
        m_clock.setInterval(m_environment.clock.tickInterval);
        m_clock.start();
    }
    m_alarmRamp.setInterval(m_environment.clock.alarmRampStep);
    connect(&m_alarmRamp, &QTimer::timeout, this, &RadioStore::stepAlarmRamp);

    m_powerAssertion = m_environment.clock.powerAssertion
                           ? m_environment.clock.powerAssertion()
                           : std::make_unique<SleepInhibitor>(powerAssertionReason);
    updateSleepAssertion();
}

QDateTime RadioStore::now() const
{
    return m_environment.clock.now ? m_environment.clock.now() : QDateTime::currentDateTime();
}

void RadioStore::handleClockTick(const QDateTime &now)
{
    // The sleep timer goes before the alarm: if both fall due on one tick, the pause comes first
    // and the alarm's station then starts. The other way round, the pause would silence the alarm.
    trackEpisodePosition();
    runSleepTimer(now);
    checkAlarm(now);
}

void RadioStore::trackEpisodePosition()
{
    if (!m_currentEpisode || m_state.kind != RadioPlaybackState::Kind::playing)
        return;
    // Without a system player on the item there is no position to keep.
    const std::optional<double> reported = m_player->elapsedSeconds();
    if (!reported)
        return;
    const double elapsed = std::isfinite(*reported) && *reported >= 0 ? *reported : 0.0;
    setEpisodeElapsed(elapsed);
    if (const std::optional<double> duration = m_player->durationSeconds();
        duration && std::isfinite(*duration) && *duration > 0)
        setEpisodeDuration(*duration);
    // Fractions are cut off before the test: 10.7 becomes 10 and is saved, 12.3 becomes 12 and is
    // not.
    if (qint64(elapsed) % 5 == 0) {
        m_episodePositions.insert(m_currentEpisode->id(), elapsed);
        persistPositions();
    }
}

void RadioStore::runSleepTimer(const QDateTime &now)
{
    if (!m_sleepEndDate)
        return;
    // Rounded up, so a started second still counts: 4200 ms left gives 5, 300 ms gives 1, and the
    // timer ends once nothing is left.
    const auto remaining = qint64(std::ceil(double(now.msecsTo(*m_sleepEndDate)) / 1000.0));
    if (remaining < 1) {
        m_sleepEndDate.reset();
        setSleepRemainingSeconds(std::nullopt);
        m_player->pause();
        if (const std::optional<double> original = std::exchange(m_sleepOriginalVolume, std::nullopt))
            setVolume(*original);
        return;
    }
    setSleepRemainingSeconds(remaining);
    if (remaining <= 5 && m_state.isActive()) {
        if (!m_sleepOriginalVolume)
            m_sleepOriginalVolume = m_volume;
        // The factor is 1.0 at five seconds left, then 0.8, 0.6, 0.4 and 0.2. It multiplies the
        // volume remembered when the fade began, so the steps do not compound.
        m_player->applyVolume(float(double(remaining) / 5.0 * *m_sleepOriginalVolume));
    }
}

void RadioStore::setSleepTimer(int minutes)
{
    // A timer changed or cancelled in mid-fade gives the remembered volume back first.
    if (const std::optional<double> original = std::exchange(m_sleepOriginalVolume, std::nullopt))
        setVolume(*original);
    if (minutes < 1) {
        m_sleepEndDate.reset();
        setSleepRemainingSeconds(std::nullopt);
        return;
    }
    m_sleepEndDate = now().addSecs(qint64(minutes) * 60);
    setSleepRemainingSeconds(qint64(minutes) * 60);
}

std::optional<QString> RadioStore::sleepFormatted() const
{
    if (!m_sleepRemainingSeconds)
        return std::nullopt;
    const qint64 seconds = *m_sleepRemainingSeconds;
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}

void RadioStore::checkAlarm(const QDateTime &now)
{
    if (!m_alarm.enabled)
        return;
    const QDate date = now.date();
    const QTime time = now.time();
    if (time.hour() != m_alarm.hour || time.minute() != m_alarm.minute)
        return;
    // One firing per calendar day and alarm time, however often the minute ticks.
    const QString key = QStringLiteral("%1-%2-%3-%4:%5")
                            .arg(date.year())
                            .arg(date.month())
                            .arg(date.day())
                            .arg(m_alarm.hour)
                            .arg(m_alarm.minute);
    if (m_lastAlarmTriggerKey == key)
        return;
    m_lastAlarmTriggerKey = key;
    triggerAlarm();
}

void RadioStore::triggerAlarm()
{
    std::optional<RadioStation> station;
    if (const RadioStation *saved = savedStation(m_alarm.stationURL.toLower()))
        station = *saved;
    if (!station) {
        const QList<RadioStation> sorted = sortedStations();
        if (sorted.isEmpty())
            return;
        station = sorted.first();
    }
    // At least 0.35, so a volume of 0.1 still wakes: it ramps to 0.35, while 0.6 ramps to 0.6. NaN
    // needs its own test because std::max would return it.
    const double target = std::isnan(m_volume) ? 0.35 : std::max(m_volume, 0.35);
    play(*station);
    // Has to follow play(), which hands the player the full m_volume and stops m_alarmRamp.
    m_player->applyVolume(0.05f);
    m_alarmRampTarget = float(target);
    m_alarmRampStep = 1;
    m_alarmRamp.start();

    if (!m_alarm.repeatDaily) {
        AlarmConfig disarmed = m_alarm;
        disarmed.enabled = false;
        setAlarm(disarmed);
    }
}

void RadioStore::stepAlarmRamp()
{
    if (!m_state.isActive()) {
        m_alarmRamp.stop(); // the volume stays where the ramp had got to
        return;
    }
    // Twelve equal steps: with a target of 0.6, step 3 gives 0.15 and step 12 the full 0.6.
    m_player->applyVolume(float(m_alarmRampStep) / 12.0f * m_alarmRampTarget);
    if (m_alarmRampStep >= 12)
        m_alarmRamp.stop();
    else
        ++m_alarmRampStep;
}

void RadioStore::updateSleepAssertion()
{
    if (m_powerAssertion)
        m_powerAssertion->setHeld(m_alarm.enabled);
}
