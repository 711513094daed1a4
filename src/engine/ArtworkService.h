#pragma once

#include "base/LruCache.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

struct ArtworkLimits
{
    qint64 bodyBytes = 8 * 1024 * 1024; // a larger answer is dropped unread
    qint64 pictureCacheBytes = 4 * 1024 * 1024; // encoded bytes of the pictures kept
    qint64 termCacheBytes = 256 * 1024; // text of the search terms and addresses kept
    int timeoutMs = 6000; // time allowed without any data arriving
};

// Album art from the music catalogue's song search, and pictures by address, kept in memory.
//
// Both caches are least-recently-used and bounded by bytes, so a day of listening does not grow memory. Pictures are
// kept encoded and decoded on every hit; a picture handed to now-playing can be had as a file in the cache folder.
// Operations run on the thread that owns the service; while one waits for the network, others may run.
class ArtworkService : public QObject
{
    Q_OBJECT

public:
    struct AlbumArt
    {
        QImage image;
        QUrl url; // where the picture was loaded from (the 600 by 600 address)
    };

    // `catalogue` is the base address of the catalogue; "/search" is added to its path. Files for now-playing go
    // to `fileFolder` (empty: "Quillbrassa/artwork" in the user's cache folder); files of an earlier run left there
    // are removed on construction.
    explicit ArtworkService(
        QUrl catalogue, ArtworkLimits limits = {}, QString fileFolder = {}, QObject *parent = nullptr);
    ~ArtworkService() override;

    // Album art for a song; nothing when the term is shorter than 3 characters or anything on the way fails.
    QCoro::Task<std::optional<AlbumArt>> fetchAlbumArt(std::optional<QString> artist, QString title);
    // A picture from an http or https address; nothing for any other address (no request is made) or any failure.
    QCoro::Task<std::optional<QImage>> loadImage(QUrl url);

    // The encoded bytes of a cached picture, as they were loaded.
    std::optional<QByteArray> cachedBytes(const QUrl &url);
    // A file holding a cached picture, written on first asking; it is removed when the picture leaves the cache.
    std::optional<QString> cachedFile(const QUrl &url);

    static QString searchTerm(const std::optional<QString> &artist, const QString &title);

private:
    struct Picture
    {
        QByteArray bytes;
        QByteArray format;
    };

    QUrl searchUrl(const QString &term) const;
    QCoro::Task<std::optional<QByteArray>> get(QUrl url);
    std::optional<QImage> cachedImage(const QString &key);
    void forget(const QStringList &pictureKeys);

    QUrl m_catalogue;
    ArtworkLimits m_limits;
    QString m_fileFolder;
    LruCache<Picture> m_pictures;
    LruCache<QUrl> m_trackUrls; // by lower-cased search term
    QSet<QString> m_written; // keys of pictures with a file
};
