#include "platform/GstStreamPlayer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QPointer>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// In the early start, an empty queue that nothing has entered for this long is a stall: what the sink still holds is
// a fraction of it.
constexpr gint64 nothingArrivedStallUs = 750'000;

// playbin's flag values (GstPlayFlags is not in the installed headers).
constexpr guint playFlagVideo = 1u << 0;
constexpr guint playFlagText = 1u << 2;
constexpr guint playFlagSoftVolume = 1u << 4;

// Whether a position converts to GStreamer's signed 64-bit nanoseconds; converting a larger one is undefined, and
// an episode of endless length lets the listener ask for any.
bool fitsNanoseconds(double seconds)
{
    return seconds * double(GST_SECOND) < 0x1p63;
}

void ensureGstInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

class BusMessageEvent : public QEvent
{
public:
    static QEvent::Type eventType()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }

    explicit BusMessageEvent(GstMessage *message)
        : QEvent(eventType())
        , message(gst_message_ref(message))
    {
    }
    ~BusMessageEvent() override { gst_message_unref(message); }

    GstMessage *const message;
};

template<typename T> void deleteShared(gpointer data)
{
    delete static_cast<std::shared_ptr<T> *>(data);
}

struct SourceSettings
{
    int timeoutSeconds;
    int retries;
};

// Called when playbin has made its source element, before it starts. Only HTTP sources have these properties;
// the values are converted to the property's own integer type.
void onSourceSetup(GstElement *, GstElement *source, gpointer data)
{
    const auto *settings = static_cast<const SourceSettings *>(data);
    GObjectClass *klass = G_OBJECT_GET_CLASS(source);
    const auto setInt = [&](const char *name, int value) {
        if (!g_object_class_find_property(klass, name))
            return;
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_TYPE_INT);
        g_value_set_int(&v, value);
        g_object_set_property(G_OBJECT(source), name, &v);
        g_value_unset(&v);
    };
    setInt("timeout", settings->timeoutSeconds);
    setInt("retries", settings->retries);
}

void deleteSourceSettings(gpointer data, GClosure *)
{
    delete static_cast<SourceSettings *>(data);
}

// A stream without a length that cannot be sought in: a station, not an episode.
bool isLiveStream(GstElement *pipeline)
{
    gint64 length = 0;
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &length) && length > 0)
        return false;
    GstQuery *query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(pipeline, query))
        gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    gst_query_unref(query);
    return !seekable;
}

QString tagText(const GstTagList *tags, const char *tag)
{
    gchar *value = nullptr;
    if (!gst_tag_list_get_string(tags, tag, &value))
        return {};
    const QString text = QString::fromUtf8(value).trimmed();
    g_free(value);
    return text;
}

} // namespace

struct GstStreamPlayer::Arrivals
{
    std::atomic<bool> watched {false};
    std::atomic<gint64> lastUs {0};

    static GstPadProbeReturn onData(GstPad *, GstPadProbeInfo *, gpointer data)
    {
        (*static_cast<std::shared_ptr<Arrivals> *>(data))
            ->lastUs.store(g_get_monotonic_time(), std::memory_order_relaxed);
        return GST_PAD_PROBE_OK;
    }

    // The stream queue that playbin puts after a network source (adaptive streams such as HLS buffer elsewhere).
    static void onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer data)
    {
        GstElementFactory *factory = gst_element_get_factory(element);
        if (!factory || std::strcmp(GST_OBJECT_NAME(factory), "queue2") != 0)
            return;
        const auto &arrivals = *static_cast<std::shared_ptr<Arrivals> *>(data);
        if (GstPad *pad = gst_element_get_static_pad(element, "sink")) {
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                &Arrivals::onData, new std::shared_ptr<Arrivals>(arrivals), &deleteShared<Arrivals>);
            gst_object_unref(pad);
            arrivals->watched = true;
        }
    }
};

// Shared between the bus's sync handler (any streaming thread) and the player. The player clears `target` under
// the lock before it goes away, so no event is posted to a dead object; the bus deletes the relay once no handler
// call is running any more.
struct GstStreamPlayer::BusRelay
{
    QMutex mutex;
    GstStreamPlayer *target = nullptr;
    GstElement *pipeline = nullptr;

    static GstBusSyncReply onMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *relay = static_cast<BusRelay *>(data);
        if (relay->wanted(message)) {
            QMutexLocker lock(&relay->mutex);
            if (relay->target)
                QCoreApplication::postEvent(relay->target, new BusMessageEvent(message));
        }
        return GST_BUS_DROP;
    }

    static void destroy(gpointer data) { delete static_cast<BusRelay *>(data); }

    bool wanted(GstMessage *message) const
    {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_BUFFERING:
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_CLOCK_LOST:
            return true;
        case GST_MESSAGE_STATE_CHANGED:
            return GST_MESSAGE_SRC(message) == GST_OBJECT_CAST(pipeline);
        case GST_MESSAGE_TAG:
            // Taken where the audio reaches the sink: every element on the way re-posts the tags it passes on,
            // and at the sink they are timed with the sound.
            return GST_OBJECT_FLAG_IS_SET(GST_MESSAGE_SRC(message), GST_ELEMENT_FLAG_SINK);
        default:
            return false;
        }
    }
};

GstStreamPlayer::GstStreamPlayer(Options options, QObject *parent)
    : SystemStreamPlayer(parent)
    , m_options(std::move(options))
{
    ensureGstInitialized();
    m_emptyQueue.setSingleShot(true);
    connect(&m_emptyQueue, &QTimer::timeout, this, &GstStreamPlayer::watchEmptyQueue);
}

GstStreamPlayer::~GstStreamPlayer()
{
    releasePipeline();
}

SystemStreamPlayer::Factory GstStreamPlayer::factory(Options options)
{
    return [options] { return std::make_unique<GstStreamPlayer>(options); };
}

void GstStreamPlayer::releasePipeline()
{
    if (!m_pipeline)
        return;
    {
        QMutexLocker lock(&m_relay->mutex);
        m_relay->target = nullptr;
    }
    // Joins the streaming threads and closes the connection and the audio stream.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr); // the bus deletes the relay
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_relay = nullptr;
    m_emptyQueue.stop();
    QCoreApplication::removePostedEvents(this, BusMessageEvent::eventType());
}

void GstStreamPlayer::start(const QUrl &url, float volume, double startAtSeconds)
{
    if (m_pipeline || m_failed)
        return;
    m_pipeline = gst_element_factory_make("playbin", nullptr);
    if (!m_pipeline) {
        m_failed = true;
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT itemFailed(QStringLiteral("GStreamer playbin is missing")); }, Qt::QueuedConnection);
        return;
    }
    m_volume = std::clamp(volume, 0.0f, 1.0f);

    guint flags = 0;
    g_object_get(m_pipeline, "flags", &flags, nullptr);
    flags = (flags & ~(playFlagVideo | playFlagText)) | playFlagSoftVolume;
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    g_object_set(m_pipeline, "uri", uri.constData(), "flags", flags, "volume", double(m_volume), nullptr);

    if (GstElement *sink = gst_element_factory_make("pulsesink", nullptr)) {
        g_object_set(sink, "client-name", "Quillbrassa", nullptr);
        if (!m_options.audioDevice.isEmpty())
            g_object_set(sink, "device", m_options.audioDevice.constData(), nullptr);
        if (GstStructure *props = gst_structure_new("props", "media.role", G_TYPE_STRING, "music", "application.name",
                G_TYPE_STRING, "Quillbrassa", nullptr)) {
            g_object_set(sink, "stream-properties", props, nullptr);
            gst_structure_free(props);
        }
        g_object_set(m_pipeline, "audio-sink", sink, nullptr); // playbin takes the floating reference
    }

    m_arrivals = std::make_shared<Arrivals>();
    g_signal_connect_data(
        m_pipeline, "deep-element-added", G_CALLBACK(&Arrivals::onElementAdded),
        new std::shared_ptr<Arrivals>(m_arrivals), [](gpointer data, GClosure *) { deleteShared<Arrivals>(data); },
        GConnectFlags(0));
    g_signal_connect_data(m_pipeline, "source-setup", G_CALLBACK(onSourceSetup),
        new SourceSettings {m_options.networkTimeoutSeconds, m_options.networkRetries}, deleteSourceSettings,
        GConnectFlags(0));

    m_relay = new BusRelay;
    m_relay->target = this;
    m_relay->pipeline = m_pipeline;
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &BusRelay::onMessage, m_relay, &BusRelay::destroy);
    gst_object_unref(bus);

    if (startAtSeconds > 2.0 && fitsNanoseconds(startAtSeconds)) {
        m_pendingSeek = startAtSeconds;
        m_seekTarget = startAtSeconds;
    }
    m_wantPlay = true;
    // Prerolls paused first, so a start position is sought to before any sound, then plays (applyTargetState).
    m_targetState = GST_STATE_PAUSED;
    const GstStateChangeReturn ret = gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_NO_PREROLL) {
        m_live = true;
        m_prerolled = true;
        m_pendingSeek.reset();
        m_seekTarget.reset();
        applyTargetState();
    }
    publishTimeControlLater();
}

void GstStreamPlayer::play()
{
    if (!m_pipeline || m_failed)
        return;
    m_wantPlay = true;
    if (m_ended) {
        m_ended = false;
        issueSeek(0.0);
    }
    applyTargetState();
    publishTimeControlLater();
}

void GstStreamPlayer::pause()
{
    if (!m_pipeline || m_failed)
        return;
    m_wantPlay = false;
    applyTargetState();
    publishTimeControlLater();
}

void GstStreamPlayer::seek(double seconds)
{
    if (m_failed || !fitsNanoseconds(seconds)) // also NaN
        return;
    seconds = std::max(0.0, seconds);
    if (!m_pipeline || !m_prerolled) {
        m_pendingSeek = seconds;
        m_seekTarget = seconds;
        return;
    }
    m_ended = false;
    issueSeek(seconds);
    applyTargetState();
    publishTimeControlLater();
}

bool GstStreamPlayer::issueSeek(double seconds)
{
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, flags, gint64(seconds * GST_SECOND))) {
        m_seekInFlight = false;
        m_seekTarget.reset();
        return false;
    }
    m_seekInFlight = true;
    m_seekTarget = seconds;
    return true;
}

std::optional<double> GstStreamPlayer::position() const
{
    if (m_seekTarget)
        return m_seekTarget;
    gint64 ns = 0;
    if (!m_pipeline || m_failed || !gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &ns) || ns < 0)
        return std::nullopt;
    return double(ns) / GST_SECOND;
}

std::optional<double> GstStreamPlayer::duration() const
{
    gint64 ns = 0;
    if (!m_pipeline || m_failed || m_live || !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &ns) || ns <= 0)
        return std::nullopt;
    return double(ns) / GST_SECOND;
}

void GstStreamPlayer::setVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_pipeline)
        g_object_set(m_pipeline, "volume", double(m_volume), nullptr);
}

SystemStreamPlayer::TimeControl GstStreamPlayer::timeControl() const
{
    if (!m_pipeline || m_failed || m_ended || !m_wantPlay)
        return TimeControl::Paused;
    if (m_pipelinePlaying && !m_buffering && !m_seekInFlight)
        return TimeControl::Playing;
    return TimeControl::Waiting;
}

// Plays only once prerolled, filled and not seeking; otherwise holds the pipeline paused. A stream that pauses
// to refill keeps its connection, as a network stream is not a live source to the pipeline.
void GstStreamPlayer::applyTargetState()
{
    if (!m_pipeline || m_failed)
        return;
    const bool play = m_wantPlay && !m_ended && m_prerolled && (m_live || (!m_buffering && !m_seekInFlight));
    const GstState target = play ? GST_STATE_PLAYING : GST_STATE_PAUSED;
    if (target == m_targetState)
        return;
    m_targetState = target;
    gst_element_set_state(m_pipeline, target);
}

// Runs while the early start plays from an empty queue: again when the latest data is as old as a stall needs.
void GstStreamPlayer::watchEmptyQueue()
{
    if (!m_pipeline || m_failed || !m_earlyStart || !m_pipelinePlaying || m_queuePercent > 0) {
        m_emptyQueue.stop();
        return;
    }
    const gint64 quietUs = g_get_monotonic_time() - m_arrivals->lastUs.load(std::memory_order_relaxed);
    if (quietUs >= nothingArrivedStallUs)
        startRebuffering();
    else
        m_emptyQueue.start(int((nothingArrivedStallUs - quietUs + 999) / 1000));
}

// The early start ran dry: from now on the stream waits for a full queue, like an episode.
void GstStreamPlayer::startRebuffering()
{
    if (!m_pipeline || m_failed || !m_earlyStart)
        return;
    m_earlyStart = false;
    setBuffering(true);
}

// Holds the pipeline paused while buffering; losing sound to it is a stall.
void GstStreamPlayer::setBuffering(bool buffering)
{
    const bool stalledNow = buffering && timeControl() == TimeControl::Playing;
    m_buffering = buffering;
    applyTargetState();
    const QPointer<GstStreamPlayer> self(this);
    if (stalledNow)
        Q_EMIT stalled();
    if (self)
        publishTimeControl();
}

void GstStreamPlayer::publishTimeControl()
{
    if (m_failed)
        return;
    const TimeControl now = timeControl();
    if (now == m_published)
        return;
    m_published = now;
    Q_EMIT timeControlChanged(now);
}

// Calls publish from the event loop, so a slot never runs inside the caller's own call into this object.
void GstStreamPlayer::publishTimeControlLater()
{
    QMetaObject::invokeMethod(this, &GstStreamPlayer::publishTimeControl, Qt::QueuedConnection);
}

void GstStreamPlayer::fail(const QString &errorText)
{
    m_failed = true;
    releasePipeline();
    Q_EMIT itemFailed(errorText);
}

void GstStreamPlayer::customEvent(QEvent *event)
{
    if (event->type() == BusMessageEvent::eventType())
        handleMessage(static_cast<BusMessageEvent *>(event)->message);
}

// A slot may delete this object from inside any signal emitted here, so nothing touches it after an emit.
void GstStreamPlayer::handleMessage(GstMessage *message)
{
    if (!m_pipeline || m_failed)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        // "Internal data stream error" only says that the data flow stopped; a source that fails to connect or
        // times out gives nothing better, so it counts as no description.
        const bool generic = error && error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_FAILED;
        const QString text = error && !generic ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        fail(text);
        return;
    }
    case GST_MESSAGE_EOS: {
        m_ended = true;
        m_seekInFlight = false;
        applyTargetState();
        const QPointer<GstStreamPlayer> self(this);
        publishTimeControl();
        if (self)
            Q_EMIT endOfStream();
        return;
    }
    case GST_MESSAGE_STATE_CHANGED: {
        GstState newState = GST_STATE_NULL;
        gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
        m_pipelinePlaying = newState == GST_STATE_PLAYING;
        watchEmptyQueue();
        publishTimeControl();
        return;
    }
    case GST_MESSAGE_BUFFERING: {
        if (m_live)
            return;
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        const bool buffering = percent < 100;
        m_queuePercent = percent;
        if (m_earlyStart) {
            if (!buffering)
                m_earlyStart = false; // full once: its level means something from now on
            watchEmptyQueue();
            return;
        }
        if (buffering != m_buffering)
            setBuffering(buffering);
        return;
    }
    case GST_MESSAGE_ASYNC_DONE:
        if (!m_prerolled) {
            m_prerolled = true;
            if (!m_pendingSeek && m_arrivals->watched && isLiveStream(m_pipeline)) {
                m_earlyStart = true;
                m_buffering = false;
            }
            if (m_pendingSeek) {
                const double target = *m_pendingSeek;
                m_pendingSeek.reset();
                issueSeek(target);
            }
        } else if (m_seekInFlight) {
            m_seekInFlight = false;
            m_seekTarget.reset();
        }
        applyTargetState();
        publishTimeControl();
        return;
    case GST_MESSAGE_CLOCK_LOST:
        // The clock's provider went away: a PAUSED → PLAYING round trip picks a new one.
        if (m_targetState == GST_STATE_PLAYING) {
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        }
        return;
    case GST_MESSAGE_TAG:
        handleTags(message);
        return;
    default:
        return;
    }
}

void GstStreamPlayer::handleTags(GstMessage *message)
{
    GstTagList *tags = nullptr;
    gst_message_parse_tag(message, &tags);
    const QString title = tagText(tags, GST_TAG_TITLE);
    const QString artist = tagText(tags, GST_TAG_ARTIST);
    gst_tag_list_unref(tags);
    if (title.isEmpty())
        return;
    const QString text = artist.isEmpty() ? title : artist + QStringLiteral(" - ") + title;
    if (text == m_lastTitle)
        return;
    m_lastTitle = text;
    Q_EMIT timedMetadata({text});
}

} // namespace platform
