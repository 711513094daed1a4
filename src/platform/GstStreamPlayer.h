#pragma once

#include "platform/SystemStreamPlayer.h"

#include <QByteArray>
#include <QTimer>

#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace platform {

struct GstStreamPlayerOptions
{
    QByteArray audioDevice; // PulseAudio sink; empty: PULSE_SINK or the server's default
    int networkTimeoutSeconds = 6; // HTTP connect and read time-out of each attempt
    int networkRetries = 1; // further attempts after a failed one; a hanging server fails after
                            // (1 + retries) × time-out
};

// The system stream player on GStreamer: one playbin per item, audio only, to PulseAudio.
//
// An item that can be sought in (an episode) plays once its queue is full and pauses to refill whenever the queue
// runs low. A live stream (no length, no seeking) starts as soon as its first sound is ready and plays on what the
// server sent ahead: its queue fills only as fast as it plays, so waiting for a full one would cost seconds. Until
// the queue has been full once, such a stream counts as stalled only when its queue is empty and nothing has
// arrived for a while, and from then on it waits for a full queue like an episode.
//
// Bus messages are picked up by a bus sync handler on whatever thread posts them and handed to this object's
// thread as posted events, so they are handled in order on the Qt event loop whatever its dispatcher is, and none
// outlives the object (Qt drops events posted to a deleted receiver).
class GstStreamPlayer final : public SystemStreamPlayer
{
    Q_OBJECT

public:
    using Options = GstStreamPlayerOptions;

    explicit GstStreamPlayer(Options options = {}, QObject *parent = nullptr);
    ~GstStreamPlayer() override;

    static Factory factory(Options options = {});

    void start(const QUrl &url, float volume, double startAtSeconds) override;
    void play() override;
    void pause() override;
    // A target beyond what 64-bit nanoseconds hold (or NaN) is ignored.
    void seek(double seconds) override;
    std::optional<double> position() const override;
    std::optional<double> duration() const override;
    void setVolume(float volume) override;
    float volume() const override { return m_volume; }
    TimeControl timeControl() const override;

protected:
    void customEvent(QEvent *event) override;

private:
    struct BusRelay;

    void handleMessage(GstMessage *message);
    void handleTags(GstMessage *message);
    void fail(const QString &errorText);
    bool issueSeek(double seconds);
    void applyTargetState();
    void publishTimeControl();
    void publishTimeControlLater();
    void releasePipeline();
    void watchEmptyQueue();
    void startRebuffering();
    void setBuffering(bool buffering);

    Options m_options;
    GstElement *m_pipeline = nullptr;
    BusRelay *m_relay = nullptr; // owned by the bus's sync handler
    float m_volume = 1.0f;

    bool m_wantPlay = false;
    bool m_prerolled = false;
    bool m_live = false; // a live source to the pipeline (no preroll)
    bool m_earlyStart = false; // a live stream whose queue has not been full yet
    bool m_buffering = false;
    bool m_seekInFlight = false;
    bool m_pipelinePlaying = false;
    bool m_ended = false;
    bool m_failed = false;
    int m_targetState = 0; // GstState last asked for
    std::optional<double> m_pendingSeek;
    std::optional<double> m_seekTarget;
    TimeControl m_published = TimeControl::Paused;
    QString m_lastTitle;
    int m_queuePercent = 0; // the stream queue's last reported fill
    // Written by the streaming threads: whether the stream goes through a stream queue that can be watched, and
    // when data last entered it (monotonic microseconds).
    struct Arrivals;
    std::shared_ptr<Arrivals> m_arrivals;
    QTimer m_emptyQueue; // in the early start, while the queue is empty: has anything arrived lately?
};

} // namespace platform
