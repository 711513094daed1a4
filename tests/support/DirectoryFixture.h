#pragma once

#include "store/RadioStore.h"
#include "support/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

// Scripted answers of the station directory.
namespace testsupport {

struct DirectoryRecord
{
    QString name;
    QString url; // sent as "url_resolved"
    QString country {};
    QString tags {};
    QString codec = QStringLiteral("MP3");
    qint64 bitrate = 128;
    QString favicon {};
};

inline QJsonObject directoryJson(const DirectoryRecord &record)
{
    return QJsonObject {
        {QStringLiteral("name"), record.name},
        {QStringLiteral("url_resolved"), record.url},
        {QStringLiteral("country"), record.country},
        {QStringLiteral("tags"), record.tags},
        {QStringLiteral("codec"), record.codec},
        {QStringLiteral("bitrate"), record.bitrate},
        {QStringLiteral("favicon"), record.favicon},
    };
}

inline QByteArray directoryBody(const QList<DirectoryRecord> &records)
{
    QJsonArray array;
    for (const DirectoryRecord &record : records)
        array.append(directoryJson(record));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

inline TestHttpServer::Response directoryAnswer(const QList<DirectoryRecord> &records)
{
    return TestHttpServer::Response::ok(directoryBody(records), "application/json");
}

// A base address on a loopback port that nothing listens on any more: connections are refused.
inline QUrl refusingBase()
{
    TestHttpServer closed;
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.port()));
}

// A server's base address as the directory client takes it (no trailing slash).
inline QUrl baseOf(const TestHttpServer &server)
{
    return server.url(QString());
}

// A store whose only directory mirror is the given server.
inline std::unique_ptr<RadioStore> storeWithDirectory(
    const TestHttpServer &directory, RadioStore::Environment environment = {})
{
    environment.directoryURLs = {baseOf(directory)};
    return std::make_unique<RadioStore>(environment);
}

} // namespace testsupport
