#include "platform/ResourceBundle.h"

#include <QCoreApplication>
#include <QDir>

namespace resourceBundle {

QString folder()
{
    const QDir executableDir(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {QStringLiteral("resources"), QStringLiteral("../share/quillbrassa")}) {
        if (executableDir.exists(candidate))
            return QDir::cleanPath(executableDir.filePath(candidate));
    }
    return {};
}

QString path(const QString &relative)
{
    const QString root = folder();
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + relative;
}

} // namespace resourceBundle
