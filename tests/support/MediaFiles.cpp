/*
 * Makes short encoded tones by running ffmpeg into a temporary folder, and answers HTTP requests
 * for bytes with range support. The tone helpers differ only in file name and encoder options and
 * share one blocking encode step, whose failure shows as an empty array. The range answer keeps no
 * state: the Range header and the size alone decide between 200, 206 and 416.
 */
#include "support/MediaFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

QByteArray encodeTone(const ToneFile &tone)
{
    // The folder and the encoded file vanish on return, so the result is read into memory first.
    QTemporaryDir dir;
    const QString path = dir.filePath(tone.fileName);
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone.frequency).arg(tone.seconds),
        QStringLiteral("-ac"), QStringLiteral("2")};
    // Encoder options and metadata stand after the input and before the output path, because
    // ffmpeg applies options to the next file named.
    args += tone.codec;
    for (const auto &[key, value] : tone.metadata)
        args += {QStringLiteral("-metadata"), key + QLatin1Char('=') + value};
    args += {QStringLiteral("-y"), path};
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // After 60 seconds the run counts as failed, and the QProcess destructor kills ffmpeg.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray mp3Tone(double seconds, const QList<std::pair<QString, QString>> &metadata, int bitrateKbps)
{
    return encodeTone({QStringLiteral("tone.mp3"),
        {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
            QStringLiteral("%1k").arg(bitrateKbps)},
        seconds, 440, metadata});
}

QByteArray opusTone(double seconds, const QList<std::pair<QString, QString>> &metadata)
{
    return encodeTone({QStringLiteral("tone.opus"),
        {QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-b:a"), QStringLiteral("48k")}, seconds,
        440, metadata});
}

QByteArray flacTone(double seconds, const QList<std::pair<QString, QString>> &metadata)
{
    return encodeTone(
        {QStringLiteral("tone.flac"), {QStringLiteral("-c:a"), QStringLiteral("flac")}, seconds, 440, metadata});
}

TestHttpServer::Response rangedFile(
    const TestHttpServer::Request &request, const QByteArray &bytes, const QByteArray &contentType)
{
    using Response = TestHttpServer::Response;
    const qint64 size = bytes.size();
    const QByteArray range = request.header("Range").trimmed();
    if (!range.startsWith("bytes=")) {
        Response r = Response::ok(bytes, contentType);
        r.header("Accept-Ranges", "bytes");
        return r;
    }
    // "bytes=100-199" gives "100" and "199"; "bytes=100-" gives an empty second part, which means
    // up to the end.
    const QList<QByteArray> bounds = range.mid(6).split('-');
    bool ok = false;
    const qint64 first = bounds.value(0).toLongLong(&ok);
    const QByteArray lastText = bounds.value(1).trimmed();
    // An end past the file is cut back: with 1000 bytes, "bytes=900-5000" ends at 999 and yields
    // 100 bytes.
    const qint64 last = lastText.isEmpty() ? size - 1 : std::min(lastText.toLongLong(), size - 1);
    // An empty file lands here for any range, since even first = 0 is not below its size.
    if (!ok || first >= size || last < first) {
        Response r = Response::status(416);
        r.header("Content-Range", "bytes */" + QByteArray::number(size));
        return r;
    }
    // Both bounds are inclusive, hence the + 1.
    Response r = Response::status(206, bytes.mid(first, last - first + 1));
    r.header("Content-Type", contentType);
    r.header("Accept-Ranges", "bytes");
    r.header("Content-Range",
        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size));
    return r;
}

} // namespace testsupport
