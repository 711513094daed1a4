#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the desktop's now-playing display shows.
struct NowPlayingInfo
{
    enum class Status { stopped, playing, paused };

    bool hasItem = false; // false: nothing is current and the display is cleared
    QString trackKey; // changes with the station, the episode and the live song
    QString title;
    QString artist;
    QString album;
    bool isLiveStream = true;
    std::optional<double> elapsedSeconds; // episodes only
    std::optional<double> durationSeconds; // episodes only
    double rate = 0.0; // 1 while sound comes; the display moves the position on at this rate
    Status status = Status::stopped;
    std::optional<QString> artworkFile; // a local file holding the current picture

    bool operator==(const NowPlayingInfo &) const = default;
};

// The desktop's now-playing display and media keys. The store publishes what plays and reacts to the commands;
// a command's signal is emitted from the event loop, after the request that carried it has been answered.
class MediaControls : public QObject
{
    Q_OBJECT

public:
    // Empty factory: the platform's own; a factory that returns nothing: no media controls.
    using Factory = std::function<std::unique_ptr<MediaControls>()>;

    using QObject::QObject;

    virtual void publish(const NowPlayingInfo &info) = 0;
    virtual void publishVolume(double volume) = 0;
    // Whether something answers raiseRequested.
    virtual void setCanRaise(bool canRaise) = 0;

Q_SIGNALS:
    void playRequested();
    void pauseRequested();
    void togglePlayRequested();
    void nextRequested();
    void previousRequested();
    void skipForwardRequested();
    void skipBackwardRequested();
    // An absolute position in the current episode, in seconds.
    void positionRequested(double seconds);
    void volumeRequested(double volume);
    void raiseRequested();
};
