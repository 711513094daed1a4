#pragma once

#include "shell/app/QuillbrassaApp.h"
#include "support/DBusMock.h"
#include "support/TempXdg.h"

#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <memory>

namespace shelltest {

// A QuillbrassaApp in the test process, with its own HOME, XDG folders and session bus, started with LANG set to
// `lang` (the other language variables unset) and the given preference texts written before it starts.
class ShellWorld
{
public:
    explicit ShellWorld(const QString &lang = QStringLiteral("nb_NO.UTF-8"),
        const QList<std::pair<QString, QVariant>> &preferences = {});
    ~ShellWorld();

    QuillbrassaApp &app() { return *m_app; }
    // Ends the app and starts a new one on the same folders and bus.
    void restart();
    QQuickWindow *window() { return m_app->mainWindow(); }
    // The stored preference text, empty when the key was never written.
    QVariant storedPreference(const QString &key) const;

private:
    void writeLoopbackLibrary();

    testsupport::PrivateBus m_bus;
    testsupport::TempXdg m_xdg;
    std::unique_ptr<QuillbrassaApp> m_app;
};

// The menu bar's menus and their items, read from the QML objects.
QObject *menuBar(QQuickWindow *window);
QObject *menu(QQuickWindow *window, const QString &title);
// The texts of a menu's items in order; separators read as "-".
QStringList itemTexts(QObject *menu);
// The item whose text is `text` (a submenu's item too, given the submenu).
QObject *item(QObject *menu, const QString &text);
QObject *subMenu(QObject *menu, const QString &title);
void trigger(QObject *menuItem);

} // namespace shelltest
