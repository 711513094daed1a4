#include "platform/Preferences.h"

#include <QStandardPaths>

namespace preferences {

std::unique_ptr<QSettings> open()
{
    // Named by path: the organisation-and-application form of QSettings would call an INI file "Quillbrassa.ini".
    return std::make_unique<QSettings>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Quillbrassa/Quillbrassa.conf"),
        QSettings::IniFormat);
}

QVariant value(const QString &key)
{
    return open()->value(key);
}

void setValue(const QString &key, const QVariant &value)
{
    const auto settings = open();
    settings->setValue(key, value);
    settings->sync();
}

} // namespace preferences
