/*
 * Redirects the environment and QSettings to folders under a temporary root, and puts the saved
 * variables back on destruction. Code that looks up its folders should run after construction.
 */
#include "support/TempXdg.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace testsupport {

TempXdg::TempXdg()
{
    const QList<std::pair<QByteArray, QString>> vars = {
        {"HOME", home()},
        {"XDG_DATA_HOME", dataHome()},
        {"XDG_CONFIG_HOME", configHome()},
        {"XDG_CACHE_HOME", cacheHome()},
    };
    for (const auto &[name, value] : vars) {
        // Saved before being overwritten; wasSet tells an empty variable from an unset one.
        m_saved.append({name, qgetenv(name.constData()), qEnvironmentVariableIsSet(name.constData())});
        QDir().mkpath(value);
        qputenv(name.constData(), value.toUtf8());
    }
    // QSettings caches the config location per process; point it at the new folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configHome());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome());
    // In test mode QStandardPaths uses its own test folders and would ignore the variables set
    // above.
    QStandardPaths::setTestModeEnabled(false);
}

TempXdg::~TempXdg()
{
    for (const auto &saved : m_saved) {
        if (saved.wasSet)
            qputenv(saved.name.constData(), saved.value);
        else
            qunsetenv(saved.name.constData());
    }
}

} // namespace testsupport
