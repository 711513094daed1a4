/*
 * Registers a folder's font files with the application and gives the text faces their fallback
 * families.
 */
#include "shell/theme/BrassaFonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

int BrassaFonts::load(const QString &folder)
{
    int loaded = 0;
    const QDir dir(folder);
    for (const QString &file : dir.entryList(
             {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc")}, QDir::Files, QDir::Name)) {
        // A negative id means the file could not be loaded; it goes uncounted and the loop carries
        // on.
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++loaded;
    }
    const QStringList fallbacks {QStringLiteral("Noto Color Emoji"), QStringLiteral("WenQuanYi Micro Hei")};
    for (const QString &family : {text(), mono(), rounded()})
        QFont::insertSubstitutions(family, fallbacks);
    return loaded;
}
