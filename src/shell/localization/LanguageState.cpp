/*
 * Holds the interface language and signals only when the parsed value differs: going from "no" to
 * "de" stays Norwegian and emits nothing.
 */
#include "shell/localization/LanguageState.h"

LanguageState::LanguageState(const QString &preference, QObject *parent)
    : QObject(parent)
    , m_language(fromPreference(preference))
{
}

AppLanguage LanguageState::fromPreference(const QString &preference)
{
    return preference == u"en" ? AppLanguage::en : AppLanguage::no;
}

void LanguageState::setPreference(const QString &preference)
{
    const AppLanguage language = fromPreference(preference);
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
}
