#pragma once

#include "shell/ExistingSingleton.h"
#include "base/AppLanguage.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The interface language every view reads, as the QML singleton `Language`. A view picks its text inline:
//     text: Language.english ? "Theme" : "Tema"
// so a change reaches every open view at once.
class LanguageState : public QObject, public ExistingSingleton<LanguageState>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Language)
    QML_SINGLETON
    Q_PROPERTY(QString code READ code NOTIFY languageChanged)
    Q_PROPERTY(bool english READ english NOTIFY languageChanged)

public:
    explicit LanguageState(const QString &preference, QObject *parent = nullptr);

    AppLanguage language() const { return m_language; }
    // English only for the exact text "en"; any other text is Norwegian.
    void setPreference(const QString &preference);
    static AppLanguage fromPreference(const QString &preference);

    QString code() const { return rawValue(m_language); }
    bool english() const { return m_language == AppLanguage::en; }

Q_SIGNALS:
    void languageChanged();

private:
    AppLanguage m_language;
};
