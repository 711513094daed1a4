/*
 * Builds station lists as JSON and puts raw bytes into, or reads them from, the app's data folder
 * inside a TempXdg tree. A test typically writes a file before its store starts and reads it back
 * afterwards.
 */
#pragma once

#include "engine/RadioStation.h"
#include "support/TempXdg.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// Reading and writing the store's state files around a store under test.
namespace statefiles {

inline QString path(const testsupport::TempXdg &xdg, const QString &name)
{
    return xdg.appDataDir() + QLatin1Char('/') + name;
}

inline void write(const testsupport::TempXdg &xdg, const QString &name, const QByteArray &bytes)
{
    // The data folder need not exist yet, and QFile does not create missing folders.
    QDir().mkpath(xdg.appDataDir());
    QFile file(path(xdg, name));
    // Opening with WriteOnly truncates, so the bytes replace any earlier content.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Empty when the file is missing.
inline QByteArray read(const testsupport::TempXdg &xdg, const QString &name)
{
    QFile file(path(xdg, name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline RadioStation station(const QString &name, const QString &streamURL, bool favorite = false)
{
    RadioStation s;
    s.name = name;
    s.streamURL = streamURL;
    s.isFavorite = favorite;
    return s;
}

// Keeps the order of the list; an empty list gives "[]".
inline QByteArray stationsJson(const QList<RadioStation> &stations)
{
    QJsonArray array;
    for (const RadioStation &s : stations)
        array.append(s.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace statefiles
