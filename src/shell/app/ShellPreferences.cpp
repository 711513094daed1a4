/*
 * Keeps the interface's preferences in memory in front of the stored settings. The constructor
 * reads them with their defaults, and the setters share one helper that compares, stores and
 * signals.
 */
#include "shell/app/ShellPreferences.h"

#include "platform/Preferences.h"

namespace {

template<typename T, typename Signal>
void store(ShellPreferences *owner, T &member, const T &value, const QString &key, Signal changed)
{
    // An equal value neither writes nor signals, so choosing the default while it is in force
    // leaves the key unset.
    if (member == value)
        return;
    // The member changes before the signal, because handlers read the new value through the
    // getter.
    member = value;
    preferences::setValue(key, value);
    Q_EMIT(owner->*changed)();
}

} // namespace

ShellPreferences::ShellPreferences(AppLanguage systemLanguage, QObject *parent)
    : QObject(parent)
{
    const auto settings = preferences::open();
    m_themeRaw = settings->value(themeKey, QStringLiteral("walnut")).toString();
    m_languageRaw = settings->value(languageKey, rawValue(systemLanguage)).toString();
    m_showMenuBarPlayer = settings->value(menuBarPlayerKey, true).toBool();
}

void ShellPreferences::setThemeRaw(const QString &raw)
{
    store(this, m_themeRaw, raw, themeKey, &ShellPreferences::themeRawChanged);
}

void ShellPreferences::setLanguageRaw(const QString &raw)
{
    store(this, m_languageRaw, raw, languageKey, &ShellPreferences::languageRawChanged);
}

void ShellPreferences::setShowMenuBarPlayer(bool show)
{
    store(this, m_showMenuBarPlayer, show, menuBarPlayerKey, &ShellPreferences::showMenuBarPlayerChanged);
}
