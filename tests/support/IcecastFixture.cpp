/*
 * Runs a real icecast2 on a loopback port, with ffmpeg processes sending test tones to its mounts,
 * as child processes of the test. start() writes a config into a temporary folder, launches the
 * server and polls its admin statistics until they answer; startSource() then adds an encoder and
 * waits until the same statistics list its mount. m_sources keeps each source under its normalised
 * mount, so a start() after stop() brings the sources back on the same port. Failed steps leave
 * their reason in m_error through fail().
 */
#include "support/IcecastFixture.h"

#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QXmlStreamReader>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <optional>

namespace testsupport {

namespace {

constexpr auto serverProgram = "icecast2";
constexpr auto encoderProgram = "ffmpeg";
constexpr auto adminRoot = "/usr/share/icecast2/admin";

struct Account
{
    uid_t uid;
    gid_t gid;
};

// icecast2 will not run as root. Rather than let it switch users itself (which clears the parent-death signal),
// the child switches to the account Debian's package made for it before exec.
std::optional<Account> serverAccount()
{
    // Without root there is nothing to switch to, and the server runs as the current user. As
    // root, an empty result means the account is missing, which start() reports as an error before
    // it launches anything.
    if (geteuid() != 0)
        return std::nullopt;
    const passwd *user = getpwnam("icecast2");
    const group *grp = getgrnam("icecast");
    if (!user)
        return std::nullopt;
    return Account {user->pw_uid, grp ? grp->gr_gid : user->pw_gid};
}

// Runs in the child between fork and exec: only async-signal-safe calls.
void prepareChild(QProcess &process, std::optional<Account> account)
{
    process.setChildProcessModifier([account] {
        // The order matters: once setuid() has given up root, the groups can no longer be changed.
        // If a step fails the child exits with 126 instead of running on with root's rights.
        if (account && (setgroups(0, nullptr) != 0 || setgid(account->gid) != 0 || setuid(account->uid) != 0))
            _exit(126);
        // Comes after the user switch because a change of credentials clears this setting. With
        // it, the kernel kills the child when the thread that started it ends, so a crashed test
        // leaves no server or encoder behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

QByteArray randomPassword()
{
    static constexpr char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QByteArray password(20, Qt::Uninitialized);
    // sizeof also counts the terminating NUL: 58 bytes here, so bounded(57) yields indexes 0 to 56
    // and the NUL is never picked.
    for (char &c : password)
        c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)];
    return password;
}

// A free port below the ephemeral range: ports from bind(0) and the local ends of outgoing connections come from
// that range, so only another fixture probing the same way can race for it, and start() retries on that.
quint16 pickPort()
{
    int ephemeralLow = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        ephemeralLow = range.readAll().simplified().split(' ').value(0).toInt();
    const int first = 10000;
    const int end = std::min(ephemeralLow, 32768);
    QTcpServer probe;
    // Skipped when fewer than 1000 ports lie below the ephemeral range, for instance when the
    // range starts at 10500 or its file reads as 0. The port then comes from bind(0) below. Either
    // way the probe closes on return, which frees the port for the server.
    for (int attempt = 0; attempt < 100 && end - first >= 1000; ++attempt) {
        if (probe.listen(QHostAddress::LocalHost, quint16(first + QRandomGenerator::global()->bounded(end - first))))
            return probe.serverPort();
    }
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString normalMount(const QString &mount)
{
    // "live.mp3" and "/live.mp3" both become "/live.mp3". Map keys and comparisons with the
    // server's statistics rely on this one form, and applying it twice changes nothing.
    return mount.startsWith(QLatin1Char('/')) ? mount : QLatin1Char('/') + mount;
}

bool isRunning(const QProcess *process)
{
    // A null process counts as not running, so callers need no check before the first start. A
    // process that is still starting counts as running.
    return process && process->state() != QProcess::NotRunning;
}

void signalProcess(QProcess *process, int signal)
{
    if (isRunning(process) && process->processId() > 0) // no pid while starting, and kill(0) hits our group
        ::kill(pid_t(process->processId()), signal);
}

void killNow(QProcess *process)
{
    if (!isRunning(process))
        return;
    // SIGKILL also ends a process held by SIGSTOP, so frozen servers and sources need no thaw
    // first. The wait lets QProcess notice the exit, after which isRunning() is false and the exit
    // code can be read.
    process->kill();
    process->waitForFinished(5000);
}

QString lastLines(const QByteArray &text, int count = 15)
{
    QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return QString::fromLocal8Bit(lines.join('\n'));
}

// These are modes 0644 and 0755. A temporary folder starts out open to its owner alone, which
// would shut out a server running as another user.
constexpr QFile::Permissions readableFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions readableFolder = readableFile | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// Each question is an HTTP request to the server, so ask at most every 50 ms.
bool poll(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer last;
    return waitFor(
        [&] {
            // The first question goes out at once, since the timer is not valid yet. The timer
            // restarts before each question, so one that takes longer than 50 ms is followed by
            // the next without a further pause.
            if (last.isValid() && !last.hasExpired(50))
                return false;
            last.start();
            return condition();
        },
        timeoutMs);
}

} // namespace

IcecastServer::IcecastServer()
    : IcecastServer(Options {})
{
}

IcecastServer::IcecastServer(Options options)
    : m_options(options)
    , m_sourcePassword(randomPassword())
    , m_adminPassword(randomPassword())
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setProxy(QNetworkProxy::NoProxy);
    // Made here rather than in start(), so that addFile() can fill the web root before the server
    // runs.
    QDir(m_dir.path()).mkpath(QStringLiteral("web"));
    QDir(m_dir.path()).mkpath(QStringLiteral("log"));
}

IcecastServer::~IcecastServer()
{
    stop();
}

QString IcecastServer::webRoot() const
{
    return m_dir.path() + QStringLiteral("/web");
}

QString IcecastServer::logDir() const
{
    return m_dir.path() + QStringLiteral("/log");
}

QUrl IcecastServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    // setPath() takes the text as a decoded path, so a '?' in it is encoded as part of the path
    // and does not begin a query.
    url.setPath(normalMount(path));
    return url;
}

bool IcecastServer::fail(const QString &message)
{
    m_error = message;
    return false;
}

QString IcecastServer::errorLogTail() const
{
    QFile log(logDir() + QStringLiteral("/error.log"));
    return log.open(QIODevice::ReadOnly) ? lastLines(log.readAll()) : QString();
}

bool IcecastServer::writeConfig()
{
    // Each arg() call fills the lowest placeholders still left, so the calls must follow the
    // numbering. The folder paths go in last and in a single call, so a '%' in them cannot be
    // taken for a placeholder; they are escaped because they land in XML.
    const QString config = QStringLiteral(R"(<icecast>
  <location>loopback</location>
  <admin>test@localhost</admin>
  <limits>
    <clients>100</clients>
    <sources>32</sources>
    <queue-size>%1</queue-size>
    <burst-on-connect>1</burst-on-connect>
    <burst-size>%2</burst-size>
    <client-timeout>30</client-timeout>
    <header-timeout>15</header-timeout>
    <source-timeout>%3</source-timeout>
  </limits>
  <authentication>
    <source-password>%4</source-password>
    <admin-user>admin</admin-user>
    <admin-password>%5</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket>
    <port>%6</port>
    <bind-address>127.0.0.1</bind-address>
  </listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <logdir>%7</logdir>
    <webroot>%8</webroot>
    <adminroot>%9</adminroot>
  </paths>
  <logging>
    <accesslog>access.log</accesslog>
    <errorlog>error.log</errorlog>
    <loglevel>3</loglevel>
  </logging>
  <security>
    <chroot>0</chroot>
  </security>
</icecast>
)")
                               .arg(m_options.queueBytes)
                               .arg(m_options.burstBytes)
                               .arg(m_options.sourceTimeoutSeconds)
                               .arg(QString::fromLatin1(m_sourcePassword), QString::fromLatin1(m_adminPassword))
                               .arg(m_port)
                               .arg(logDir().toHtmlEscaped(), webRoot().toHtmlEscaped(), QLatin1String(adminRoot));
    QFile file(m_dir.path() + QStringLiteral("/icecast.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config.toUtf8()) < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    file.close();
    file.setPermissions(readableFile);

    // The server may run as another user, which must reach the config and the web root and write the logs.
    for (const QString &folder : {m_dir.path(), webRoot(), logDir()})
        QFile::setPermissions(folder, readableFolder);
    const auto account = serverAccount();
    // As root, the log folder belongs to root, and the mode set above lets others read but not
    // write. The server could not create its logs there without this change of owner.
    if (account && chown(QFile::encodeName(logDir()).constData(), account->uid, account->gid) != 0)
        return fail(QStringLiteral("cannot hand %1 to the icecast2 user").arg(logDir()));
    return true;
}

bool IcecastServer::start(int timeoutMs)
{
    if (isRunning(m_server.get()))
        return true;
    if (QStandardPaths::findExecutable(QLatin1String(serverProgram)).isEmpty())
        return fail(QStringLiteral("icecast2 is not installed (scripts/setup installs it)"));
    if (geteuid() == 0 && !serverAccount())
        return fail(QStringLiteral("running as root, but there is no icecast2 user for the server to run as"));

    // A zero port means that no start has picked one yet. Later starts keep the port, so addresses
    // handed out before a restart() stay valid; for the same reason a busy port is not swapped for
    // another one then.
    const bool firstStart = m_port == 0;
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (firstStart)
            m_port = pickPort();
        bool exitedEarly = false;
        started = startServerOnce(timeoutMs, &exitedEarly);
        // Another attempt is made just for a first start whose server exited by itself. A server
        // that hangs or cannot be launched would fail the same way on a different port.
        if (!exitedEarly || !firstStart)
            break;
    }
    if (!started)
        return false;

    // stop() leaves the entries in place, so this relaunches each source with its stored settings.
    // startSource() writes to the map during the loop, but the mount is already a key: the entry
    // is replaced in place and no iterator is lost.
    for (auto &[mount, running] : m_sources) {
        if (!isRunning(running.process.get()) && !startSource(running.source, timeoutMs))
            return false;
    }
    return true;
}

bool IcecastServer::startServerOnce(int timeoutMs, bool *exitedEarly)
{
    if (!writeConfig())
        return false;
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    prepareChild(*m_server, serverAccount());
    m_server->start(
        QLatin1String(serverProgram), {QStringLiteral("-c"), m_dir.path() + QStringLiteral("/icecast.xml")});
    if (!m_server->waitForStarted(timeoutMs))
        return fail(QStringLiteral("icecast2 did not start: %1").arg(m_server->errorString()));

    // Ends on either outcome, an exited process or a 200 from the admin page, so a server that
    // dies at once does not use up the whole timeout. The check below tells the two apart.
    const bool answered = poll(
        [this] { return !isRunning(m_server.get()) || adminGet(QStringLiteral("/admin/stats"), 500).status == 200; },
        timeoutMs);
    if (answered && isRunning(m_server.get()))
        return true;

    // Stops a server that hung; one that already exited is left alone, so its own exit status is
    // still there for the message. The crash test applies just to that second case, so our kill is
    // not reported as a crash.
    killNow(m_server.get());
    const QByteArray output = m_server->readAll();
    // Mostly a port another fixture took between our probe and the bind; a fresh port is worth a try either way.
    *exitedEarly = answered;
    const QString how = !answered ? QStringLiteral("did not answer")
        : m_server->exitStatus() == QProcess::CrashExit
        ? QStringLiteral("crashed")
        : QStringLiteral("exited with status %1").arg(m_server->exitCode());
    return fail(QStringLiteral("icecast2 on port %1 %2:\n%3\n%4")
                    .arg(m_port)
                    .arg(how)
                    .arg(lastLines(output), errorLogTail()));
}

void IcecastServer::stop()
{
    for (auto &[mount, running] : m_sources)
        killNow(running.process.get());
    signalProcess(m_server.get(), SIGCONT);
    killNow(m_server.get());
}

bool IcecastServer::restart(int timeoutMs)
{
    stop();
    return start(timeoutMs);
}

void IcecastServer::freeze()
{
    // The process stops but its sockets stay open: clients see a connection that falls silent, not
    // one that closes. The kernel can still accept new connections into the backlog, where they
    // get no answer.
    signalProcess(m_server.get(), SIGSTOP);
}

void IcecastServer::thaw()
{
    signalProcess(m_server.get(), SIGCONT);
}

bool IcecastServer::startSource(const Source &spec, int timeoutMs)
{
    Source source = spec;
    source.mount = normalMount(spec.mount);
    if (!isRunning(m_server.get()))
        return fail(QStringLiteral("start the server before the source %1").arg(source.mount));
    // An entry whose process has ended does not block the mount. It is replaced below, which is
    // how a source comes back after stop() or after its encoder died.
    if (auto it = m_sources.find(source.mount); it != m_sources.end() && isRunning(it->second.process.get()))
        return fail(QStringLiteral("%1 already has a source").arg(source.mount));

    struct Format
    {
        const char *encoder;
        int kbps;
        int sampleRate;
        const char *contentType;
        const char *muxer;
    };
    static constexpr Format mp3 {"libmp3lame", 128, 44100, "audio/mpeg", "mp3"};
    static constexpr Format aac {"aac", 96, 44100, "audio/aac", "adts"};
    static constexpr Format opus {"libopus", 64, 48000, "audio/ogg", "ogg"};
    static constexpr Format flac {"flac", 0, 44100, "audio/ogg", "ogg"};
    const Format &format = source.codec == Codec::Mp3 ? mp3
        : source.codec == Codec::Aac                  ? aac
        : source.codec == Codec::Opus                 ? opus
                                                      : flac;
    const bool ogg = source.codec == Codec::Opus || source.codec == Codec::Flac;
    // A bitrate in the source wins over the table. Opus with 0 gives "-b:a 64k", with 96 it gives
    // "-b:a 96k"; FLAC with 0 stays at 0 and gets no bitrate option, being lossless.
    const int kbps = source.bitrateKbps > 0 ? source.bitrateKbps : format.kbps;

    // "-re" paces the generated tone in real time, as a live station would send it; without it
    // ffmpeg would encode as fast as the server accepts data. The tone has no length, so the
    // encoder runs until it is stopped.
    QStringList arguments {
        QStringLiteral("-nostdin"),
        QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"),
        QStringLiteral("error"),
        QStringLiteral("-re"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("sine=frequency=%1:sample_rate=%2").arg(source.toneHz).arg(format.sampleRate),
        QStringLiteral("-ac"),
        QStringLiteral("2"),
        QStringLiteral("-c:a"),
        QLatin1String(format.encoder),
    };
    if (kbps > 0)
        arguments << QStringLiteral("-b:a") << QStringLiteral("%1k").arg(kbps);
    // Ogg streams carry the title in their own tags, so it has to be known before the encoder
    // starts. MP3 and AAC get theirs at the end of this method, by a metadata request once the
    // mount is live.
    if (ogg && !source.title.isEmpty())
        arguments << QStringLiteral("-metadata") << QStringLiteral("title=") + QString::fromUtf8(source.title);
    if (!source.name.isEmpty())
        arguments << QStringLiteral("-ice_name") << source.name;
    arguments << QStringLiteral("-content_type") << QLatin1String(format.contentType) << QStringLiteral("-f")
              << QLatin1String(format.muxer)
              << QStringLiteral("icecast://source:%1@127.0.0.1:%2%3")
                     .arg(QString::fromLatin1(m_sourcePassword))
                     .arg(m_port)
                     .arg(source.mount);

    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    prepareChild(*process, std::nullopt);
    process->start(QLatin1String(encoderProgram), arguments);
    if (!process->waitForStarted(timeoutMs))
        return fail(QStringLiteral("ffmpeg did not start: %1").arg(process->errorString()));
    // The map takes ownership on the next line; this pointer stays usable for the polling and the
    // failure message as long as the entry is not replaced.
    QProcess *raw = process.get();
    m_sources.insert_or_assign(source.mount, RunningSource {source, std::move(process)});

    // Also ends when the encoder exits, so a rejected source is reported at once. In the message
    // below, "exited" is that case and "did not go live" is a timeout.
    const bool live = poll([&] { return !isRunning(raw) || isLive(source.mount); }, timeoutMs);
    if (!live || !isRunning(raw)) {
        killNow(raw);
        return fail(QStringLiteral("the source for %1 %2:\n%3\n%4")
                        .arg(source.mount)
                        .arg(live ? QStringLiteral("exited") : QStringLiteral("did not go live"))
                        .arg(lastLines(raw->readAll()), errorLogTail()));
    }
    return ogg || source.title.isEmpty() || setTitle(source.mount, source.title);
}

bool IcecastServer::stopSource(const QString &mount, int timeoutMs)
{
    const auto it = m_sources.find(normalMount(mount));
    if (it == m_sources.end())
        return fail(QStringLiteral("no source for %1").arg(mount));
    // Taking the process out and erasing the entry makes the stop lasting: a later start() will
    // not bring this source back, unlike those ended by stop().
    std::unique_ptr<QProcess> process = std::move(it->second.process);
    m_sources.erase(it);
    // A frozen encoder would not act on SIGTERM until it continues, and the stop would run into
    // its timeout.
    signalProcess(process.get(), SIGCONT);
    process->terminate();
    if (!process->waitForFinished(timeoutMs))
        killNow(process.get());
    return waitUntilGone(normalMount(mount), timeoutMs);
}

bool IcecastServer::killSource(const QString &mount, int timeoutMs)
{
    const auto it = m_sources.find(normalMount(mount));
    if (it == m_sources.end())
        return fail(QStringLiteral("no source for %1").arg(mount));
    // Unlike stopSource(), this gives the encoder no chance to finish its stream: the connection
    // just breaks off, as when a broadcaster crashes.
    killNow(it->second.process.get());
    m_sources.erase(it);
    return waitUntilGone(normalMount(mount), timeoutMs);
}

void IcecastServer::freezeSource(const QString &mount)
{
    // The encoder's connection stays open without data, so the server keeps the mount until its
    // source timeout, set from sourceTimeoutSeconds, runs out. A mount without a source is
    // ignored.
    if (const auto it = m_sources.find(normalMount(mount)); it != m_sources.end())
        signalProcess(it->second.process.get(), SIGSTOP);
}

void IcecastServer::thawSource(const QString &mount)
{
    if (const auto it = m_sources.find(normalMount(mount)); it != m_sources.end())
        signalProcess(it->second.process.get(), SIGCONT);
}

IcecastServer::Answer IcecastServer::adminGet(const QString &pathAndQuery, int timeoutMs)
{
    // The path must arrive percent-encoded, as setTitle() builds it; strict mode does not mend a
    // malformed one. It is inserted after the port, so a "%2F" in it is not mistaken for a
    // placeholder.
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery), QUrl::StrictMode));
    request.setRawHeader("Authorization", "Basic " + ("admin:" + m_adminPassword).toBase64());
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // The transfer timeout normally ends the request first, and the extra second is a backstop. A
    // refused or timed-out request finishes without an HTTP status, which reads as 0.
    waitFor([reply] { return reply->isFinished(); }, timeoutMs + 1000);
    Answer answer;
    if (reply->isFinished()) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
    }
    reply->abort();
    reply->deleteLater();
    return answer;
}

bool IcecastServer::isLive(const QString &mount)
{
    const Answer stats = adminGet(QStringLiteral("/admin/stats"));
    if (stats.status != 200)
        return false;
    QXmlStreamReader xml(stats.body);
    // A mount counts as live when the statistics list a source element for it. No answer from the
    // server also gives false.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("source")
            && xml.attributes().value(QLatin1String("mount")) == normalMount(mount))
            return true;
    }
    return false;
}

int IcecastServer::listeners(const QString &mount)
{
    const Answer stats = adminGet(QStringLiteral("/admin/stats"));
    if (stats.status != 200)
        return -1;
    QXmlStreamReader xml(stats.body);
    bool inMount = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Counts outside the wanted source element are passed over, so neither a server-wide total
        // nor another mount's number is returned. -1 means no answer or no such mount, as distinct
        // from 0 listeners.
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("source"))
            inMount = xml.attributes().value(QLatin1String("mount")) == normalMount(mount);
        else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("source"))
            inMount = false;
        else if (inMount && token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("listeners"))
            return xml.readElementText().toInt();
    }
    return -1;
}

bool IcecastServer::waitUntilLive(const QString &mount, int timeoutMs)
{
    if (poll([&] { return isLive(mount); }, timeoutMs))
        return true;
    return fail(QStringLiteral("%1 did not go live:\n%2").arg(mount, errorLogTail()));
}

bool IcecastServer::waitUntilGone(const QString &mount, int timeoutMs)
{
    // A server that is no longer running counts as gone too, since none of its mounts can be live.
    if (poll([&] { return !isRunning(m_server.get()) || !isLive(mount); }, timeoutMs))
        return true;
    return fail(QStringLiteral("%1 is still live").arg(mount));
}

bool IcecastServer::setTitle(const QString &mount, const QByteArray &title)
{
    // No charset parameter: with one, Icecast re-encodes the title into the mount's charset (Latin-1) and writes
    // what does not fit as HTML entities; without, the bytes pass as they are.
    const QString query = QStringLiteral("/admin/metadata?mount=%1&mode=updinfo&song=%2")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(normalMount(mount))),
                                  QString::fromLatin1(title.toPercentEncoding()));
    const Answer answer = adminGet(query);
    // The status alone does not settle it: the reply must also carry the success message.
    if (answer.status != 200 || !answer.body.contains("Metadata update successful"))
        return fail(QStringLiteral("title update on %1 failed (%2): %3")
                        .arg(mount)
                        .arg(answer.status)
                        .arg(QString::fromUtf8(answer.body)));
    return true;
}

bool IcecastServer::addFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = QDir::cleanPath(webRoot() + QLatin1Char('/') + relativePath);
    // cleanPath() has resolved any "..", so "../log/x" is refused. The trailing slash matters:
    // "../web2/x" ends up in a sibling folder whose path also begins with the web root's text.
    if (!path.startsWith(webRoot() + QLatin1Char('/')))
        return fail(QStringLiteral("%1 is outside the web root").arg(relativePath));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot make %1").arg(info.absolutePath()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    file.close();
    // Readable by the server's user whatever the umask.
    file.setPermissions(readableFile);
    // For "a/b/c.mp3" this opens b, then a, and stops at the web root, which writeConfig()
    // handles. The prefix check above guarantees that the climb gets there.
    for (QString folder = info.absolutePath(); folder != webRoot(); folder = QFileInfo(folder).absolutePath())
        QFile::setPermissions(folder, readableFolder);
    return true;
}

} // namespace testsupport
