/*
 * Finds cover pictures for songs, loads pictures by address and keeps them encoded in memory, with
 * a file on disk for those asked for as one. fetchAlbumArt turns artist and title into a catalogue
 * search, takes the address from the answer and hands it to loadImage, which fills the picture
 * cache. A second cache leads from the search term to the address, so a repeated song needs no
 * request while its picture is still cached. m_written names the pictures that have a file; keys
 * pushed out of the picture cache go through forget, which removes their files.
 */
#include "engine/ArtworkService.h"

#include "base/HttpFetch.h"
#include "base/Network.h"
#include "base/QueryURL.h"
#include "base/TextUtil.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Decoding a small file into a huge bitmap is refused past this (in MiB).
constexpr int decodeAllocationLimitMiB = 64;

struct Decoded
{
    QImage image;
    QByteArray format;
};

std::optional<Decoded> decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(decodeAllocationLimitMiB);
    // Asked before read(), while the buffer still stands at the start of the picture; the format
    // later becomes the file's ending in cachedFile.
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return Decoded {std::move(image), format};
}

// The "artworkUrl100" text of the first result. The answer must be an object with a "results" array whose items
// are objects, each with "artworkUrl100" a text when present; anything else is unreadable as a whole.
std::optional<QString> firstArtworkAddress(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!document.isObject() || !results.isArray())
        return std::nullopt;
    const QJsonArray items = results.toArray();
    for (const QJsonValue &item : items) {
        const QJsonValue artwork = item.toObject().value(QLatin1String("artworkUrl100"));
        if (!item.isObject() || !(artwork.isUndefined() || artwork.isNull() || artwork.isString()))
            return std::nullopt;
    }
    const QJsonValue first
        = items.isEmpty() ? QJsonValue() : items.first().toObject().value(QLatin1String("artworkUrl100"));
    if (!first.isString())
        return std::nullopt;
    return first.toString();
}

QString pictureKey(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

// File names in the artwork folder: a hash of the picture's key, then its format.
QString fileStem(const QString &key)
{
    // SHA-1 in hex is 40 characters from 0-9 and a-f, the form the constructor's pattern looks
    // for; another hash would need that pattern changed too.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

ArtworkService::ArtworkService(QUrl catalogue, ArtworkLimits limits, QString fileFolder, QObject *parent)
    : QObject(parent)
    , m_catalogue(std::move(catalogue))
    , m_limits(limits)
    , m_fileFolder(std::move(fileFolder))
    , m_pictures(limits.pictureCacheBytes)
    , m_trackUrls(limits.termCacheBytes)
{
    if (m_fileFolder.isEmpty()) {
        m_fileFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/Quillbrassa/artwork");
    }
    // Files a run before this one left behind.
    QDir folder(m_fileFolder);
    // Only names of the form cachedFile gives are removed; anything else in the folder stays.
    static const QRegularExpression ours(QStringLiteral("^[0-9a-f]{40}\\.[a-z0-9]+$"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (ours.match(name).hasMatch())
            folder.remove(name);
    }
}

ArtworkService::~ArtworkService()
{
    // forget takes keys out of m_written as it goes, so it is given a copy of them.
    forget(QStringList(m_written.begin(), m_written.end()));
}

QString ArtworkService::searchTerm(const std::optional<QString> &artist, const QString &title)
{
    QStringList parts;
    for (const QString &part : {artist.value_or(QString()), title}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    // A blank part leaves no stray space: no artist and " Waterloo " give "Waterloo".
    return parts.join(QLatin1Char(' '));
}

QUrl ArtworkService::searchUrl(const QString &term) const
{
    QUrl url = m_catalogue;
    QString path = url.path();
    // Base paths "/v1" and "/v1/" both become "/v1/search".
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/search"));
    // Every reserved character of the term is encoded; a "+" left as it is would reach the catalogue as a blank.
    url.setQuery(QStringLiteral("term=") + QString::fromLatin1(QUrl::toPercentEncoding(term))
            + QStringLiteral("&media=music&entity=song&limit=1"),
        QUrl::StrictMode);
    return url;
}

QCoro::Task<std::optional<ArtworkService::AlbumArt>> ArtworkService::fetchAlbumArt(
    std::optional<QString> artist, QString title)
{
    const QString term = searchTerm(artist, title);
    if (text::graphemeCount(term) < 3)
        co_return std::nullopt;
    const QString key = term.toLower();
    // A known address is of use only while its picture is cached and decodes; otherwise the search
    // is made again.
    if (const QUrl *known = m_trackUrls.find(key)) {
        const QUrl url = *known;
        if (std::optional<QImage> image = cachedImage(pictureKey(url)))
            co_return AlbumArt {std::move(*image), url};
    }

    const QUrl search = searchUrl(term);
    if (!search.isValid())
        co_return std::nullopt;
    // The service may be destroyed during the wait, so after each co_await self is tested before a
    // member is touched.
    const QPointer<ArtworkService> self(this);
    const std::optional<QByteArray> body = co_await get(search);
    if (!self || !body)
        co_return std::nullopt;
    const std::optional<QString> address = firstArtworkAddress(*body);
    if (!address)
        co_return std::nullopt;
    QString large = *address;
    // Asks for the larger picture: an address ending in "100x100bb.jpg" then ends in
    // "600x600bb.jpg", and one without that text is used as it is.
    large.replace(QLatin1String("100x100bb"), QLatin1String("600x600bb"));
    const std::optional<QUrl> parsed = net::encodedURL(large);
    if (!parsed)
        co_return std::nullopt;
    const QUrl url = *parsed;

    std::optional<QImage> image = co_await loadImage(url);
    if (!self || !image)
        co_return std::nullopt;
    // Two bytes per character: a key of 20 and an address of 80 characters cost 200 bytes, so the
    // default 262144 bytes hold about 1310 such entries. The address is stored only after its
    // picture has loaded, so a failed one is not remembered.
    const qint64 cost = (key.size() + url.toString().size()) * qint64(sizeof(QChar));
    m_trackUrls.insert(key, url, cost);
    co_return AlbumArt {std::move(*image), url};
}

QCoro::Task<std::optional<QImage>> ArtworkService::loadImage(QUrl url)
{
    if (!net::isWebURL(url))
        co_return std::nullopt;
    const QString key = pictureKey(url);
    if (std::optional<QImage> image = cachedImage(key))
        co_return image;

    const QPointer<ArtworkService> self(this);
    const std::optional<QByteArray> body = co_await get(url);
    if (!self || !body)
        co_return std::nullopt;
    // get passes on bodies of any status, so decoding is also what keeps an error page out of the
    // cache.
    std::optional<Decoded> decoded = decode(*body);
    if (!decoded)
        co_return std::nullopt;
    // A reply's buffer can be many times larger than its body; the cache's bound counts only the bytes it keeps.
    QByteArray bytes = *body;
    bytes.squeeze();
    forget(m_pictures.insert(key, Picture {std::move(bytes), decoded->format}, body->size()));
    co_return std::move(decoded->image);
}

// The body of a GET, whatever the status; nothing on a transport failure or a body over the cap.
QCoro::Task<std::optional<QByteArray>> ArtworkService::get(QUrl url)
{
    // m_limits is read before the wait and no member after it, so this coroutine needs no self
    // test of its own.
    const net::Fetched answer
        = co_await net::fetch(net::request(url, net::userAgent::directory, m_limits.timeoutMs), m_limits.bodyBytes);
    if (answer.capped || answer.transportFailure)
        co_return std::nullopt;
    co_return answer.body;
}

std::optional<QImage> ArtworkService::cachedImage(const QString &key)
{
    const Picture *picture = m_pictures.find(key);
    if (!picture)
        return std::nullopt;
    std::optional<Decoded> decoded = decode(picture->bytes);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->image);
}

std::optional<QByteArray> ArtworkService::cachedBytes(const QUrl &url)
{
    const Picture *picture = m_pictures.find(pictureKey(url));
    if (!picture)
        return std::nullopt;
    return picture->bytes;
}

std::optional<QString> ArtworkService::cachedFile(const QUrl &url)
{
    const QString key = pictureKey(url);
    const Picture *picture = m_pictures.find(key);
    if (!picture)
        return std::nullopt;
    const QString path
        = m_fileFolder + QLatin1Char('/') + fileStem(key) + QLatin1Char('.') + QString::fromLatin1(picture->format);
    if (!m_written.contains(key)) {
        QDir().mkpath(m_fileFolder);
        QSaveFile file(path);
        // QSaveFile puts the file in place only on commit(), so no reader meets half a picture.
        // After a failure the key stays out of m_written and the next call tries again.
        if (!file.open(QIODevice::WriteOnly) || file.write(picture->bytes) != picture->bytes.size() || !file.commit())
            return std::nullopt;
        m_written.insert(key);
    }
    return path;
}

void ArtworkService::forget(const QStringList &pictureKeys)
{
    for (const QString &key : pictureKeys) {
        if (!m_written.remove(key))
            continue;
        // The picture may have left the cache and its format with it, so the file is found by its
        // stem with any ending.
        const QStringList files = QDir(m_fileFolder).entryList({fileStem(key) + QStringLiteral(".*")}, QDir::Files);
        for (const QString &file : files)
            QFile::remove(m_fileFolder + QLatin1Char('/') + file);
    }
}
