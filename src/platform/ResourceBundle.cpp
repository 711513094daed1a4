/*
 * Finds shipped files and folders by trying root directories in order and taking the first match.
 * path() and folder() both take their roots from searchRoots(), where a list given to
 * setSearchRoots() replaces the built-in one entirely. Results are not cached, so new roots apply
 * from the next lookup.
 */
#include "platform/ResourceBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace resourceBundle {

namespace {

// A local static is built on first use, so it is ready even for a caller that runs during static
// initialisation.
QStringList &overrideRoots()
{
    static QStringList roots;
    return roots;
}

QStringList searchRoots()
{
    if (!overrideRoots().isEmpty())
        return overrideRoots();
    const QString appDir = QCoreApplication::applicationDirPath();
    return {appDir + QStringLiteral("/resources"), appDir + QStringLiteral("/../share/quillbrassa"),
            QStringLiteral(QB_INSTALL_DATADIR)};
}

} // namespace

QString path(const QString &name, const QString &extension)
{
    // Names are flat and unique; the folders only keep kinds apart.
    static const QStringList kinds{QStringLiteral("ambience"), QStringLiteral("sounds"), QStringLiteral("pictures"),
                                   QString()};
    const QString file = name + QLatin1Char('.') + extension;
    // The root is the outer loop: a file of any kind in an earlier root wins over one in a later
    // root.
    for (const QString &root : searchRoots()) {
        for (const QString &kind : kinds) {
            const QString candidate = QDir(root).filePath(kind.isEmpty() ? file : kind + QLatin1Char('/') + file);
            if (QFileInfo(candidate).isFile())
                return QFileInfo(candidate).canonicalFilePath();
        }
    }
    return {};
}

QString folder(const QString &kind)
{
    for (const QString &root : searchRoots()) {
        const QFileInfo candidate(QDir(root).filePath(kind));
        if (candidate.isDir())
            return candidate.canonicalFilePath();
    }
    return {};
}

void setSearchRoots(const QStringList &roots)
{
    overrideRoots() = roots;
}

} // namespace resourceBundle
