/*
 * Loads pictures through two caches, originals by name and scaled copies by name and size, both
 * guarded by one mutex. scaled draws on picture, which draws on loadPNG.
 */
#include "tuner/MascotAssets.h"

#include "platform/ResourceBundle.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>

namespace MascotAssets {

namespace {

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

std::optional<QImage> loadPNG(const QString &name)
{
    const QString path = resourceBundle::path(name, QStringLiteral("png"));
    if (path.isEmpty())
        return std::nullopt;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage picture(const QString &name)
{
    static QHash<QString, QImage> pictures;
    // Held through the disk read, so two threads asking for the same name cannot both load it.
    const QMutexLocker lock(&cacheMutex());
    const auto found = pictures.constFind(name);
    if (found != pictures.constEnd())
        return *found;
    // A failed load is stored as a null image, so a missing picture is not looked for again.
    const QImage image = loadPNG(name).value_or(QImage());
    pictures.insert(name, image);
    return image;
}

QImage scaled(const QString &name, QSize deviceSize)
{
    static QHash<std::pair<QString, std::pair<int, int>>, QImage> renditions;
    // Must come before the lock below: picture takes the same mutex, which is not recursive, and
    // would deadlock.
    const QImage source = picture(name);
    if (source.isNull() || deviceSize.isEmpty())
        return {};
    const QMutexLocker lock(&cacheMutex());
    const auto key = std::make_pair(name, std::make_pair(deviceSize.width(), deviceSize.height()));
    const auto found = renditions.constFind(key);
    if (found != renditions.constEnd())
        return *found;
    // Stretches to exactly the size asked for; keeping the proportions is up to the caller.
    const QImage image = source.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    renditions.insert(key, image);
    return image;
}

} // namespace MascotAssets
