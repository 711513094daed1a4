#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <map>
#include <memory>
#include <utility>

class QNetworkAccessManager;
class QProcess;

namespace testsupport {

// A live Icecast2 server on 127.0.0.1 for one test, with mounts fed by the ffmpeg command line from generated sine
// tones. It writes its own config, passwords and log folder into a temporary folder and picks a free port below
// the kernel's ephemeral range, where neither bind(0) nor an outgoing connection can take it while the server is
// down for a restart (only another fixture picking at that very moment could).
//
//     IcecastServer icecast;
//     ASSERT_TRUE(icecast.start()) << icecast.errorString();
//     ASSERT_TRUE(icecast.startSource({"/tone.aac", IcecastServer::Codec::Aac, "First"})) << icecast.errorString();
//     play(icecast.url("/tone.aac"));
//     icecast.setTitle("/tone.aac", "Artist - Song");
//
// Mounts: MP3 (libmp3lame, audio/mpeg) and AAC (ADTS, audio/aac) carry ICY blocks every 16000 bytes
// ("icy-metaint: 16000") when the client sends "Icy-MetaData: 1"; their title is set through the admin API.
// Ogg/Opus and Ogg/FLAC (audio/ogg) have no ICY blocks: their title is the comment written when the source starts,
// and Icecast refuses admin title updates for them, so a new title means stopping and starting the source.
//
// Static files put under webRoot() are served with their MIME type from /etc/mime.types (.m3u, .pls, .m3u8,
// .xml ...). A Range request is honoured from its first byte to the end of the file (Icecast ignores the end
// of the range; Content-Range says so). "/<mount>.m3u" is a playlist Icecast makes for a live mount.
// Live mounts refuse Range requests.
//
// Every process it starts is stopped by the destructor, and is also killed by the kernel if the test process dies
// (parent-death signal), so a crashed or timed-out test leaves nothing behind. Create it on the thread that runs
// the test: the parent-death signal follows that thread. As root, icecast2 runs as the icecast2 user (it refuses
// root); as a normal user it runs as that user.
class IcecastServer
{
public:
    enum class Codec { Mp3, Aac, Opus, Flac };

    struct Options
    {
        // Bytes a new listener gets at once: 16 KiB is about 1 s of 128 kbit/s MP3, so a playing client hears a
        // new title about 1 s after the change (Icecast's default 64 KiB makes that about 4 s).
        int burstBytes = 16 * 1024;
        // How far a listener may lag behind the source before Icecast drops it (Icecast's default, ~32 s of MP3).
        int queueBytes = 512 * 1024;
        // How long a source may send nothing before Icecast ends the mount (see freezeSource).
        int sourceTimeoutSeconds = 10;
    };

    struct Source
    {
        Source(QString mount, Codec codec = Codec::Mp3, QByteArray title = {})
            : mount(std::move(mount))
            , codec(codec)
            , title(std::move(title))
        {
        }

        QString mount; // "/tone.mp3"
        Codec codec;
        QByteArray title; // the first title; empty: none
        int toneHz = 440;
        int bitrateKbps = 0; // 0: 128 for MP3, 96 for AAC, 64 for Opus (FLAC takes none)
        QString name; // sent as icy-name; empty: none
    };

    IcecastServer();
    explicit IcecastServer(Options options);
    ~IcecastServer();
    IcecastServer(const IcecastServer &) = delete;
    IcecastServer &operator=(const IcecastServer &) = delete;

    // Starts the server and returns once it answers. The first start picks the port; later starts (after stop())
    // reuse it and start again every source that stopSource() or killSource() did not end.
    bool start(int timeoutMs = 10000);
    // Kills the sources and the server at once (listeners see the connection close); the port and the list of
    // running sources are kept for the next start().
    void stop();
    bool restart(int timeoutMs = 10000);
    // Stops and continues the server process: its connections stay open but nothing moves, as with a frozen host.
    void freeze();
    void thaw();

    // Starts ffmpeg for the mount and returns once the mount is live and its first title set.
    bool startSource(const Source &source, int timeoutMs = 10000);
    // Ends the source cleanly (ffmpeg closes the connection); returns once the mount is gone.
    bool stopSource(const QString &mount, int timeoutMs = 5000);
    // Kills the source without a goodbye, as a crashed encoder; returns once the mount is gone.
    bool killSource(const QString &mount, int timeoutMs = 5000);
    // Stops and continues the source process: listeners stall, and after Options::sourceTimeoutSeconds Icecast
    // ends the mount.
    void freezeSource(const QString &mount);
    void thawSource(const QString &mount);

    // True when Icecast lists the mount as having a connected source.
    bool isLive(const QString &mount);
    bool waitUntilLive(const QString &mount, int timeoutMs = 10000);
    // Listeners connected to a live mount; -1 when the mount is not live or the server does not answer.
    int listeners(const QString &mount);

    // Sets the ICY title of an MP3 or AAC mount. The bytes reach the ICY block as they are (StreamTitle='<title>';),
    // so a test can send UTF-8 as well as Latin-1. Fails for Ogg mounts (see above).
    bool setTitle(const QString &mount, const QByteArray &title);

    // Writes a file under the web root (folders are made as needed); its URL is url("/" + relativePath).
    bool addFile(const QString &relativePath, const QByteArray &content);
    QString webRoot() const;
    QString logDir() const; // error.log and access.log (with each request's User-Agent)

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port><path>, for mounts ("/tone.mp3") and files alike.
    QUrl url(const QString &path) const;
    QByteArray sourcePassword() const { return m_sourcePassword; }
    QByteArray adminPassword() const { return m_adminPassword; }

    // What went wrong in the last call that failed, with the tail of the log of the process concerned.
    QString errorString() const { return m_error; }

private:
    struct Answer
    {
        int status = 0; // 0: no answer
        QByteArray body;
    };
    struct RunningSource
    {
        Source source;
        std::unique_ptr<QProcess> process;
    };

    bool startServerOnce(int timeoutMs, bool *exitedEarly);
    bool writeConfig();
    Answer adminGet(const QString &pathAndQuery, int timeoutMs = 3000);
    bool waitUntilGone(const QString &mount, int timeoutMs);
    bool fail(const QString &message);
    QString errorLogTail() const;

    Options m_options;
    QTemporaryDir m_dir;
    QByteArray m_sourcePassword;
    QByteArray m_adminPassword;
    quint16 m_port = 0;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QProcess> m_server;
    std::map<QString, RunningSource> m_sources;
    QString m_error;
};

} // namespace testsupport
