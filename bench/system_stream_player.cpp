// The system stream player against a bare playbin driven by the usual recipe (set PLAYING, pause while buffering),
// on the same loopback MP3 episode and PulseAudio sink in the same run: median time from start to sound reported,
// and the time the main thread is held by teardown. Interleaved rounds. Needs a PulseAudio server
// (scripts/services).

#include "platform/GstStreamPlayer.h"
#include "support/MediaFiles.h"
#include "support/NullSink.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Plays the same served episode through two players in turn and compares how long each takes to
// start and to be torn down. Each function builds its player before starting the clock, waits for
// playing under the same 20000 limit, then times the release separately. The main function owns
// the sound sink and the HTTP server, which must outlive all rounds, and discards one warm-up
// pair. It gives up at the first round in which either side fails to play, and otherwise prints
// medians and ratios.
constexpr int rounds = 15;

struct Timing
{
    // Stays at -1 when playing was never reached; main tests for a negative value.
    double startMs = -1;
    double teardownMs = -1;
};

Timing ours(const QUrl &url, const QByteArray &device)
{
    Timing timing;
    auto player = std::make_unique<platform::GstStreamPlayer>(platform::GstStreamPlayer::Options {device, 6, 1});
    QElapsedTimer clock;
    clock.start();
    player->start(url, 1.0f, 0.0);
    if (testsupport::waitFor([&] { return player->timeControl() == SystemStreamPlayer::TimeControl::Playing; }, 20000))
        timing.startMs = double(clock.nsecsElapsed()) / 1e6;
    // Teardown here is the player's destructor alone, and it is timed even after a failed start.
    clock.restart();
    player.reset();
    timing.teardownMs = double(clock.nsecsElapsed()) / 1e6;
    return timing;
}

Timing bare(const QUrl &url, const QByteArray &device)
{
    Timing timing;
    GstElement *pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("pulsesink", nullptr);
    g_object_set(sink, "device", device.constData(), nullptr);
    guint flags = 0;
    g_object_get(pipeline, "flags", &flags, nullptr);
    // The flags are read first so that only three bits change: 0x1 and 0x4 are cleared and 0x10 is
    // set, turning 0x07 into 0x12. The sink arrives with a floating reference that playbin takes
    // over, so it is not released separately below.
    g_object_set(pipeline, "uri", url.toString(QUrl::FullyEncoded).toUtf8().constData(), "audio-sink", sink, "flags",
        (flags & ~guint(0x5)) | 0x10, nullptr);
    GstBus *bus = gst_element_get_bus(pipeline);
    QElapsedTimer clock;
    clock.start();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    bool playing = false;
    while (!playing && clock.elapsed() < 20000) {
        // The 100 ms wait lets the loop recheck its time limit when the bus is quiet; a null
        // message just means nothing matching arrived.
        GstMessage *message = gst_bus_timed_pop_filtered(bus, 100 * GST_MSECOND,
            GstMessageType(GST_MESSAGE_STATE_CHANGED | GST_MESSAGE_BUFFERING | GST_MESSAGE_ERROR));
        if (!message)
            continue;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            gst_message_unref(message);
            // Leaves playing false, so startMs stays -1 while the teardown below still runs and
            // releases everything.
            break;
        }
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_BUFFERING) {
            gint percent = 100;
            gst_message_parse_buffering(message, &percent);
            // At 40 percent the pipeline is paused, at 100 it is set playing again; without the
            // second step it would stay paused after buffering.
            gst_element_set_state(pipeline, percent < 100 ? GST_STATE_PAUSED : GST_STATE_PLAYING);
        } else if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline)) {
            GstState state = GST_STATE_NULL;
            gst_message_parse_state_changed(message, nullptr, &state, nullptr);
            playing = state == GST_STATE_PLAYING;
        }
        // A popped message belongs to the caller, so each path through the loop has to release it
        // once.
        gst_message_unref(message);
    }
    if (playing)
        timing.startMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    // GStreamer requires the NULL state before the last reference is dropped, so this must precede
    // the unref of the pipeline.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    timing.teardownMs = double(clock.nsecsElapsed()) / 1e6;
    return timing;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must run before either player is created, as both rely on GStreamer.
    gst_init(nullptr, nullptr);
    testsupport::NullSink sink {QStringLiteral("qb_sysplayer")};
    if (!sink.isValid()) {
        std::fprintf(stderr, "no PulseAudio server: start scripts/services first\n");
        return 1;
    }
    const QByteArray episode = testsupport::mp3Tone(20.0, {}, 128);
    testsupport::TestHttpServer server;
    server.setHandler([episode](const testsupport::TestHttpServer::Request &request) {
        return testsupport::rangedFile(request, episode, "audio/mpeg");
    });
    const QUrl url = server.url(QStringLiteral("/episode.mp3"));

    std::vector<double> ourStart, ourTeardown, bareStart, bareTeardown;
    ours(url, sink.name().toUtf8()); // warm-up: plugin loading, first connection to the sound server
    bare(url, sink.name().toUtf8());
    for (int i = 0; i < rounds; ++i) {
        const Timing a = ours(url, sink.name().toUtf8());
        const Timing b = bare(url, sink.name().toUtf8());
        // Stops before anything is stored, so a -1 can never drag a median down.
        if (a.startMs < 0 || b.startMs < 0) {
            std::fprintf(stderr, "round %d did not reach playing\n", i);
            return 1;
        }
        ourStart.push_back(a.startMs);
        ourTeardown.push_back(a.teardownMs);
        bareStart.push_back(b.startMs);
        bareTeardown.push_back(b.teardownMs);
    }
    // The suffix 1 is our player and 0 the bare one, so a ratio below 1 means ours was quicker: 90
    // ms against 100 ms prints 0.90.
    const double s1 = median(ourStart), s0 = median(bareStart), t1 = median(ourTeardown), t0 = median(bareTeardown);
    std::printf("system stream player vs bare playbin, %d rounds, loopback 128 kbit/s MP3\n", rounds);
    std::printf("start to playing: %.1f ms vs %.1f ms  ratio %.2f\n", s1, s0, s1 / s0);
    std::printf("teardown:         %.1f ms vs %.1f ms  ratio %.2f\n", t1, t0, t1 / t0);
    return 0;
}
