/*
 * Copies a network stream byte for byte into a new file and reports progress through property
 * signals. start() ends any earlier recording, prepares the folder and reaches openAndTransfer()
 * directly or after a playlist lookup in a coroutine; the reply's signals then drive onData(),
 * which appends and counts each block. A recording ends in stop(), which keeps a file that
 * received bytes, or in fail(), which leaves an error text; both go through tearDown().
 * m_generation ties late results to their recording: start() and stop() raise it, and a lookup or
 * finished signal with an older number is dropped.
 */
#include "audio/RadioRecorder.h"

#include "base/QueryURL.h"
#include "base/TextUtil.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace {

constexpr int idleTimeoutMs = 15000;
constexpr qsizetype maxNameCharacters = 110;

// The first n user-perceived characters of a text.
QString leftGraphemes(const QString &text, qsizetype n)
{
    // Cutting at grapheme boundaries keeps a letter and its combining accent, or a surrogate pair,
    // together. toNextBoundary() gives −1 past the end, so a text shorter than n comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype end = 0;
    while (count < n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return text.left(end);
}

// An HTTP error answer, the redirect that was not followed included.
bool isErrorAnswer(const QNetworkReply *reply)
{
    const int status = net::statusCode(reply);
    // A status of 0 does not count as an error, so a reply without a status code passes.
    return status != 0 && (status < 200 || status > 299) && !net::isRedirectOnTheWay(reply);
}

bool isPlaylist(const QUrl &url)
{
    const QString ext = net::pathExtension(url);
    return ext == QLatin1String("m3u") || ext == QLatin1String("pls");
}

} // namespace

RadioRecorder::RadioRecorder(QString directory, PlaylistResolver resolvePlaylist, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_resolvePlaylist(std::move(resolvePlaylist))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { setElapsedSeconds(m_elapsedSeconds + 1); });
}

RadioRecorder::~RadioRecorder()
{
    // Only releases the timer, reply and file: unlike stop(), it emits no change signals from a
    // half-destroyed object.
    tearDown();
}

QString RadioRecorder::directory() const
{
    return m_directory.isEmpty() ? recordingsDirectory() : m_directory;
}

QString RadioRecorder::recordingsDirectory()
{
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QDir::homePath() + QStringLiteral("/Music");
    return music + QStringLiteral("/Quillbrassa Recordings");
}

QString RadioRecorder::makeFilename(const QString &stationName, const QString &liveTitle, const QString &extension)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString base = stationName;
    if (!liveTitle.trimmed().isEmpty())
        base += QStringLiteral(" \u2014 ") + liveTitle;
    base += QStringLiteral(" (") + stamp + QLatin1Char(')');
    // Characters that are special in paths on common systems become hyphens, so "Jazz/Soul" gives
    // "Jazz-Soul" and not a subfolder. Replacing '%' also matters to openAndTransfer(), which
    // passes the name through chained arg() calls.
    for (QChar &c : base) {
        if (QStringView(u"/:\\?%*|\"<>").contains(c))
            c = QLatin1Char('-');
    }
    // The cut comes before the extension is added, so the extension survives. The time stamp
    // stands last in the base and can be cut off by a long title; the numbering in
    // openAndTransfer() still keeps such names apart.
    return leftGraphemes(base.trimmed(), maxNameCharacters) + QLatin1Char('.') + extension;
}

QString RadioRecorder::fileExtension(const QString &codecHint, const QUrl &url)
{
    const QString c = codecHint.toLower();
    const QString e = net::pathExtension(url);
    // Hint and address are tested together, format by format, so the first match wins: a hint of
    // "mp3" with an address ending in ".aac" gives "aac".
    if (c.contains(QLatin1String("aac")) || e == QLatin1String("aac"))
        return QStringLiteral("aac");
    if (c.contains(QLatin1String("flac")) || e == QLatin1String("flac"))
        return QStringLiteral("flac");
    if (c.contains(QLatin1String("ogg")) || c.contains(QLatin1String("opus")) || e == QLatin1String("ogg"))
        return QStringLiteral("ogg");
    return QStringLiteral("mp3");
}

QString RadioRecorder::formattedElapsed() const
{
    // Minutes do not roll over into hours: 3725 seconds gives "62:05".
    return QString::asprintf("%02lld:%02lld", m_elapsedSeconds / 60, m_elapsedSeconds % 60);
}

QString RadioRecorder::formattedSize() const
{
    // Units are powers of 1024: 1,536,000 bytes is 1500 KB, which is shown as "1.5 MB".
    const double k = double(m_bytesRecorded) / 1024.0;
    if (k < 1024.0)
        return text::cFormat("%.0f KB", k);
    return text::cFormat("%.1f MB", k / 1024.0);
}

bool RadioRecorder::isErrorText(const QString &statusMessage)
{
    return statusMessage == folderFailedText || statusMessage == fileFailedText || statusMessage == failedText;
}

void RadioRecorder::toggleRecording(const std::optional<RecordingSource> &source, const QString &liveTitle)
{
    // While recording, the source is ignored: the call stops what runs, even if another station is
    // passed in.
    if (m_isRecording) {
        stop();
        return;
    }
    if (source && source->url)
        start(*source->url, source->name, source->codec, liveTitle);
}

void RadioRecorder::start(
    const QUrl &url, const QString &stationName, const QString &codecHint, const QString &liveTitle)
{
    // Must come before the resets below, since stop() may put the name of the file it just saved
    // in the status message.
    stop();
    setElapsedSeconds(0);
    setBytesRecorded(0);
    setStatusMessage(QString());
    if (!QDir().mkpath(directory())) {
        setStatusMessage(folderFailedText);
        return;
    }
    // Taken after stop() has raised the number, so a lookup begun by an earlier start() no longer
    // matches.
    const quint64 generation = ++m_generation;
    if (!isPlaylist(url) || !m_resolvePlaylist) {
        openAndTransfer(url, stationName, codecHint, liveTitle);
        return;
    }
    // A playlist address records the stream it names; the clock runs while it is looked up.
    setIsRecording(true);
    m_timer.start();
    resolveThenRecord(this, m_resolvePlaylist, url, stationName, codecHint, liveTitle, generation);
}

QCoro::Task<> RadioRecorder::resolveThenRecord(QPointer<RadioRecorder> self, PlaylistResolver resolve, QUrl url,
    QString stationName, QString codecHint, QString liveTitle, quint64 generation)
{
    // The recorder can be stopped, restarted or destroyed during this wait. That is why the
    // function is static, holds its arguments by value and reaches the recorder through a
    // QPointer, which is checked before the members are read.
    const QUrl stream = co_await resolve(url);
    if (!self || self->m_generation != generation || !self->m_isRecording)
        co_return;
    if (!self->openAndTransfer(stream, stationName, codecHint, liveTitle)) {
        // start() already switched the clock and the recording state on for the lookup, so a file
        // that cannot be opened has to undo both here.
        self->m_timer.stop();
        self->setIsRecording(false);
    }
}

bool RadioRecorder::openAndTransfer(
    const QUrl &url, const QString &stationName, const QString &codecHint, const QString &liveTitle)
{
    const QString extension = fileExtension(codecHint, url);
    const QString name = makeFilename(stationName, liveTitle, extension);
    // The name without its dot and extension, so that a number can go between them.
    const QString stem = name.left(name.size() - extension.size() - 1);
    // A new name never replaces an earlier recording: " (2)", " (3)", ... before the extension.
    auto file = std::make_unique<QFile>();
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2).%3").arg(stem).arg(n).arg(extension);
        file->setFileName(QDir(directory()).filePath(candidate));
        // NewOnly makes the check for an existing file and the creation one step, so a file that
        // appears in between is not overwritten.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // Opening failed although no such file exists, so the name is not the obstacle and further
        // numbers would not help.
        if (!file->exists())
            break;
    }
    if (!file->isOpen()) {
        setStatusMessage(fileFailedText);
        return false;
    }
    m_file = std::move(file);
    m_currentFile = m_file->fileName();
    setIsRecording(true);

    QNetworkRequest request = net::request(url, net::userAgent::stream, idleTimeoutMs);
    m_reply.reset(net::sharedManager().get(request));
    QNetworkReply *reply = m_reply.get();
    connect(reply, &QNetworkReply::metaDataChanged, this, &RadioRecorder::onHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &RadioRecorder::onData);
    // Compares both reply and generation, so the end of a replaced transfer cannot stop the
    // recording that followed it.
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation = m_generation] {
        if (m_reply.get() == reply && generation == m_generation)
            onFinished();
    });
    // After a playlist lookup the clock is already running; starting it again would restart the
    // current one-second interval.
    if (!m_timer.isActive())
        m_timer.start();
    return true;
}

void RadioRecorder::onHeaders()
{
    if (m_reply && isErrorAnswer(m_reply.get()))
        fail(false);
}

void RadioRecorder::onData()
{
    if (!m_isRecording || !m_file || !m_reply)
        return;
    // Checked before anything is read, so the body of an error page is not written into the
    // recording.
    if (isErrorAnswer(m_reply.get())) {
        fail(false);
        return;
    }
    const QByteArray block = m_reply->readAll();
    if (block.isEmpty())
        return;
    // Flushing each block brings a write error, such as a full disk, to light here and not first
    // when the file is closed.
    if (m_file->write(block) != block.size() || !m_file->flush()) {
        // Count what reached the disk, not what was handed to the file.
        setBytesRecorded(QFileInfo(m_file->fileName()).size());
        fail(true);
        return;
    }
    setBytesRecorded(m_bytesRecorded + block.size());
}

void RadioRecorder::onFinished()
{
    if (!m_isRecording)
        return;
    // Takes bytes still waiting in the reply before stop() discards it. onData() may itself end
    // the recording through fail(), hence the second check.
    onData();
    if (m_isRecording)
        stop();
}

void RadioRecorder::fail(bool keepFile)
{
    const QString path = m_currentFile;
    const bool kept = keepFile && m_bytesRecorded > 0;
    // Closes the file before it is announced as saved or removed.
    tearDown();
    if (kept)
        setLastSavedURL(QUrl::fromLocalFile(path));
    else if (!path.isEmpty())
        QFile::remove(path);
    m_currentFile.clear();
    // Set before the recording state changes, so a listener to isRecordingChanged already finds
    // the error text.
    setStatusMessage(failedText);
    setIsRecording(false);
}

void RadioRecorder::tearDown()
{
    m_timer.stop();
    m_reply.reset();
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

void RadioRecorder::stop()
{
    const bool wasRecording = m_isRecording;
    // Raised even when nothing is recording, which also makes a pending playlist lookup give up
    // when it returns.
    ++m_generation;
    tearDown();
    // The file name is still empty during a playlist lookup, so stopping then saves and reports
    // nothing.
    if (wasRecording && !m_currentFile.isEmpty()) {
        if (m_bytesRecorded <= 0) {
            QFile::remove(m_currentFile);
        } else {
            setLastSavedURL(QUrl::fromLocalFile(m_currentFile));
            setStatusMessage(QFileInfo(m_currentFile).fileName());
        }
    }
    m_currentFile.clear();
    setIsRecording(false);
}

void RadioRecorder::revealRecordingsInFinder()
{
    // Before the first recording the folder may not exist yet, and opening it below needs it.
    QDir().mkpath(directory());
    Workspace &workspace = Workspace::shared();
    // Falls through to opening the folder when the last recording has since been moved or deleted,
    // or cannot be revealed.
    if (m_lastSavedURL.isLocalFile() && QFileInfo::exists(m_lastSavedURL.toLocalFile())
        && workspace.revealFile(m_lastSavedURL.toLocalFile()))
        return;
    workspace.openURL(QUrl::fromLocalFile(directory()));
}

void RadioRecorder::setIsRecording(bool value)
{
    m_isRecording = value;
    Q_EMIT isRecordingChanged();
}

void RadioRecorder::setElapsedSeconds(qint64 value)
{
    m_elapsedSeconds = value;
    Q_EMIT elapsedSecondsChanged();
}

void RadioRecorder::setBytesRecorded(qint64 value)
{
    m_bytesRecorded = value;
    Q_EMIT bytesRecordedChanged();
}

void RadioRecorder::setLastSavedURL(const QUrl &value)
{
    m_lastSavedURL = value;
    Q_EMIT lastSavedURLChanged();
}

void RadioRecorder::setStatusMessage(const QString &value)
{
    m_statusMessage = value;
    Q_EMIT statusMessageChanged();
}
