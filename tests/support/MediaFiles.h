#pragma once

#include "support/TestHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace testsupport {

// A tone encoded by the ffmpeg command line; the bytes of the file, empty when ffmpeg failed.
struct ToneFile
{
    QString fileName; // the extension picks the container: "a.mp3", "a.opus", "a.ogg", "a.flac"
    QStringList codec; // encoder options, e.g. {"-c:a", "libopus", "-b:a", "48k"}
    double seconds = 3.0;
    int frequency = 440;
    QList<std::pair<QString, QString>> metadata; // e.g. {{"artist", "A"}, {"title", "T"}}
};
QByteArray encodeTone(const ToneFile &tone);

// Common small fixtures.
QByteArray mp3Tone(double seconds, const QList<std::pair<QString, QString>> &metadata = {}, int bitrateKbps = 64);
QByteArray opusTone(double seconds, const QList<std::pair<QString, QString>> &metadata = {});
QByteArray flacTone(double seconds, const QList<std::pair<QString, QString>> &metadata = {});

// Answers a request for a file with byte-range support (206 with Content-Range for "Range: bytes=a-[b]").
TestHttpServer::Response rangedFile(
    const TestHttpServer::Request &request, const QByteArray &bytes, const QByteArray &contentType);

} // namespace testsupport
