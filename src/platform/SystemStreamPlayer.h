#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The platform's stream player as the engine sees it: one object plays one item (a podcast episode, a stream the
// own decoder does not take, a reconnect attempt) and reports what happens to it. The player makes a new object for
// every start and deletes it on teardown; nothing is reported after deletion, so reports of an item never reach the
// next one. All calls and reports happen on the thread that created the object.
class SystemStreamPlayer : public QObject
{
    Q_OBJECT

public:
    // What the player is doing with the listener's wish to play.
    enum class TimeControl {
        Paused, // not asked to play, or the item ended or failed
        Waiting, // asked to play, waiting for data (connecting, buffering, seeking)
        Playing, // sound is coming
    };
    Q_ENUM(TimeControl)

    // Makes a fresh player for one item. Tests hand the engine a factory of fakes.
    using Factory = std::function<std::unique_ptr<SystemStreamPlayer>()>;

    using QObject::QObject;

    // Opens the item and starts playing it at the volume (0…1). A start position above 2 seconds is sought to
    // before any sound; 2 seconds or less starts at the beginning. Called once per object.
    virtual void start(const QUrl &url, float volume, double startAtSeconds) = 0;
    // Plays on after pause(); after the end of the item it plays the item again from its start.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Seeks the item; before the item is open the seek is kept and made once it is.
    virtual void seek(double seconds) = 0;
    // Playback position in seconds (the target of a seek under way); nothing before the item is known.
    virtual std::optional<double> position() const = 0;
    // Length of the item in seconds; nothing for live streams and while it is not known yet.
    virtual std::optional<double> duration() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    virtual TimeControl timeControl() const = 0;

Q_SIGNALS:
    // The item cannot play; errorText is empty when the platform gave no description of the cause. Nothing else
    // is reported for the item afterwards.
    void itemFailed(const QString &errorText);
    // Every change of timeControl().
    void timeControlChanged(SystemStreamPlayer::TimeControl status);
    // Data did not arrive in time to go on playing (not at the start and not after a seek).
    void stalled();
    // A new title in the stream, timed with the audio: the candidate values in order; the first that is not blank
    // after trimming is the title. ICY streams give StreamTitle, Vorbis/Opus/FLAC comments "ARTIST - TITLE" (or
    // TITLE alone). Repeats of the title the item reported last are left out.
    void timedMetadata(const QStringList &values);
    // The item played to its end, or a live server closed the stream. timeControl() is Paused by then.
    void endOfStream();
};
