#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <type_traits>

// One collection's state file: read whole once at start-up, rewritten whole and atomically on every save.
// A file that exists but cannot be read or decoded is not overwritten: the first save moves it aside under
// "<name>.unreadable-<local time>" with its bytes intact, then writes the new content.
class JsonStateFile
{
public:
    JsonStateFile() = default;
    explicit JsonStateFile(QString path)
        : m_path(std::move(path))
    {
    }

    const QString &path() const { return m_path; }

    // Parses the file and hands its top-level array or object to `decode`, which returns an optional value.
    // Nothing when the file is missing; nothing, and the file marked for keeping aside, when it is unreadable, not
    // JSON or not decodable.
    template<typename Decode> auto load(Decode decode) -> std::invoke_result_t<Decode, const QJsonValue &>
    {
        const std::optional<QJsonValue> root = read();
        if (!root)
            return std::nullopt;
        auto value = decode(*root);
        if (!value)
            m_keepAside = true;
        return value;
    }

    // Creates the folder with its parents, keeps an unusable earlier file aside, then replaces the file atomically
    // (a reader finds the old or the new complete file, never a part). False when any step fails.
    bool save(const QJsonDocument &document);

    // Where an unusable file is kept: the path with ".unreadable-" and a local time like 2026-12-21T10-15-00.
    static QString asidePath(const QString &path, const QDateTime &when);

private:
    std::optional<QJsonValue> read();
    bool moveAside();

    QString m_path;
    bool m_keepAside = false;
};
