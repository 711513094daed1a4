#pragma once

#include <QMetaType>
#include <QString>

// What the player is doing, mirrored by the store. Only `reconnecting` carries an attempt number and only `failed`
// a message; the factories leave the other payload empty, so equality is case plus payload.
struct RadioPlaybackState
{
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(qint64 attempt MEMBER attempt)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(bool isActive READ isActive)
    Q_PROPERTY(bool isConnecting READ isConnecting)
    Q_PROPERTY(bool isPlaying READ isPlaying)

public:
    enum class Kind { reconnecting, failed, idle, connecting, playing, paused };
    Q_ENUM(Kind)

    Kind kind = Kind::idle;
    qint64 attempt = 0;
    QString message;

    static RadioPlaybackState reconnecting(qint64 attempt) { return {Kind::reconnecting, attempt, {}}; }
    static RadioPlaybackState failed(const QString &message) { return {Kind::failed, 0, message}; }
    static RadioPlaybackState idle() { return {Kind::idle, 0, {}}; }
    static RadioPlaybackState connecting() { return {Kind::connecting, 0, {}}; }
    static RadioPlaybackState playing() { return {Kind::playing, 0, {}}; }
    static RadioPlaybackState paused() { return {Kind::paused, 0, {}}; }

    bool operator==(const RadioPlaybackState &) const = default;

    // Reconnecting, connecting or playing: the listener wants sound.
    bool isActive() const { return isConnecting() || kind == Kind::playing; }
    bool isConnecting() const { return kind == Kind::reconnecting || kind == Kind::connecting; }
    // QML cannot name the Kind values, so the one case views test on its own gets a flag.
    bool isPlaying() const { return kind == Kind::playing; }
};

Q_DECLARE_METATYPE(RadioPlaybackState)
