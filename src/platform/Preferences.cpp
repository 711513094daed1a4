#include "platform/Preferences.h"

namespace preferences {

std::unique_ptr<QSettings> open()
{
    return std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillbrassa"), QStringLiteral("Quillbrassa"));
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
