#pragma once

#include "shell/ExistingSingleton.h"
#include "base/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The interface's three preferences, as the QML singleton `Preferences`: read once at start, written on every change
// from any place (menus, header bar, about sheet) and seen by all of them at once. A preference the listener never
// set is not written; its default stands in.
class ShellPreferences : public QObject, public ExistingSingleton<ShellPreferences>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Preferences)
    QML_SINGLETON
    Q_PROPERTY(QString themeRaw READ themeRaw WRITE setThemeRaw NOTIFY themeRawChanged)
    Q_PROPERTY(QString languageRaw READ languageRaw WRITE setLanguageRaw NOTIFY languageRawChanged)
    Q_PROPERTY(bool showMenuBarPlayer READ showMenuBarPlayer WRITE setShowMenuBarPlayer NOTIFY showMenuBarPlayerChanged)

public:
    static inline const QString themeKey = QStringLiteral("brassaTheme");
    static inline const QString languageKey = QStringLiteral("appLanguage");
    static inline const QString menuBarPlayerKey = QStringLiteral("showMenuBarPlayer");

    // `systemLanguage` is the language default, taken when "appLanguage" was never set.
    explicit ShellPreferences(AppLanguage systemLanguage, QObject *parent = nullptr);

    QString themeRaw() const { return m_themeRaw; }
    QString languageRaw() const { return m_languageRaw; }
    bool showMenuBarPlayer() const { return m_showMenuBarPlayer; }

    void setThemeRaw(const QString &raw);
    void setLanguageRaw(const QString &raw);
    void setShowMenuBarPlayer(bool show);

Q_SIGNALS:
    void themeRawChanged();
    void languageRawChanged();
    void showMenuBarPlayerChanged();

private:
    QString m_themeRaw;
    QString m_languageRaw;
    bool m_showMenuBarPlayer;
};
