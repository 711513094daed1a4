#pragma once

#include "BrowserView.h"

#include "services/DiscoveredTrack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace browsertest {

// Writes a state file of the app's data folder once the world's folders exist (from WorldOptions::beforeStart).
inline void writeDataFile(const QString &name, const QJsonArray &entries)
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quillbrassa");
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(entries).toJson());
}

inline DiscoveredTrack savedSong(const QString &title, const QString &artist, const QString &stationName)
{
    DiscoveredTrack track;
    track.title = title;
    track.artist = artist;
    track.stationName = stationName;
    return track;
}

// Songs saved before the app starts, newest first.
inline std::function<void(const QString &)> withSongs(const QList<DiscoveredTrack> &songs)
{
    return [songs](const QString &) {
        QJsonArray entries;
        for (const DiscoveredTrack &song : songs)
            entries.append(song.toJson());
        writeDataFile(QStringLiteral("DiscoveredTracks.json"), entries);
    };
}

// The shown item of a name inside `below`, else nullptr.
inline QQuickItem *shownIn(BrowserView &view, QQuickItem *below, const QString &name)
{
    QQuickItem *found = view.inRow(below, name);
    return viewtest::isShown(found) ? found : nullptr;
}

// The text of a shown text item inside `below`, else the empty text.
inline QString shownText(BrowserView &view, QQuickItem *below, const QString &name)
{
    QQuickItem *found = shownIn(view, below, name);
    return found ? found->property("text").toString() : QString();
}

// What a screen reader reads for an item: its role and name, or nothing when it has no node.
inline std::pair<QAccessible::Role, QString> readOut(QQuickWindow *window, const QQuickItem *item)
{
    const std::optional<viewtest::AccessibleNode> node = viewtest::accessibleNodeFor(window, item);
    return node ? std::pair {node->role, node->name} : std::pair {QAccessible::NoRole, QString()};
}

} // namespace browsertest
