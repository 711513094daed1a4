/*
 * Chooses the interface language from the locale variables: the first non-empty entry decides, so
 * "en:nb" in LANGUAGE gives English whatever LANG holds.
 */
#include "base/AppLanguage.h"

namespace appLanguage {

AppLanguage systemDefault(const QProcessEnvironment &environment)
{
    QString first;
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        // LANGUAGE lists several languages, colon-separated; the locale variables name one.
        first = environment.value(QString::fromLatin1(name)).split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0);
        if (!first.isEmpty())
            break;
    }
    first = first.toLower();
    // Compared in lower case: "C.UTF-8" counts as none set, while "nb_NO.UTF-8" matches by its
    // prefix below.
    const bool noneSet = first.isEmpty() || first == u"c" || first.startsWith(u"c.") || first == u"posix";
    if (noneSet || first.startsWith(u"nb") || first.startsWith(u"nn") || first.startsWith(u"no"))
        return AppLanguage::no;
    return AppLanguage::en;
}

} // namespace appLanguage
