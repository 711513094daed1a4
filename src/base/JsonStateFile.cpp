/*
 * Reads one JSON document whole and later replaces it on disk. A read that fails on an existing
 * file sets m_keepAside, and the next save then renames that file before writing, so loading and
 * saving must go through the same object. A missing file leaves the flag alone, as there are no
 * bytes to keep.
 */
#include "base/JsonStateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

std::optional<QJsonValue> JsonStateFile::read()
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        m_keepAside = true;
        return std::nullopt;
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // readAll returns what it got before a device error, so the file's own state is checked
    // besides the parse.
    if (error.error != QJsonParseError::NoError || file.error() != QFileDevice::NoError) {
        m_keepAside = true;
        return std::nullopt;
    }
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    m_keepAside = true;
    return std::nullopt;
}

QString JsonStateFile::asidePath(const QString &path, const QDateTime &when)
{
    return path + QStringLiteral(".unreadable-") + when.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
}

bool JsonStateFile::moveAside()
{
    if (!QFileInfo::exists(m_path))
        return true;
    const QString base = asidePath(m_path, QDateTime::currentDateTime());
    QString target = base;
    // A second file set aside within the same second gets "-2", the next "-3"; QFile::rename does
    // not overwrite an existing target.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return QFile::rename(m_path, target);
}

bool JsonStateFile::save(const QJsonDocument &document)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    if (m_keepAside) {
        if (!moveAside())
            return false;
        // Cleared only once the rename worked, so after a failure the next save tries again before
        // it replaces anything.
        m_keepAside = false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = document.toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
