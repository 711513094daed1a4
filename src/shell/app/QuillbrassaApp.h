#pragma once

#include "browsers/StationLogoCache.h"
#include "store/RadioStore.h"
#include "platform/ReduceMotion.h"
#include "shell/ExistingSingleton.h"
#include "shell/app/QuillbrassaAppDelegate.h"
#include "shell/app/RadioMenuModel.h"
#include "shell/app/ShellPreferences.h"
#include "shell/localization/LanguageState.h"
#include "shell/store/StoreCompanion.h"
#include "shell/theme/MotionState.h"
#include "shell/theme/ThemeState.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MenuBarPlayer;

// The desktop pieces of the shell that tests replace; an empty entry means the desktop's own.
struct ShellOptions
{
    ReduceMotion::Factory reduceMotion;
};

// The application: its one store, the interface's preferences, the main window and the menu-bar player, for the
// whole run. Needs a QApplication (the tray's menu is a widget). The store and the list thumbnails' picture cache
// are created before the QML engine and destroyed after it. As the QML singleton `App` it gives the window the commands that end or hide things.
class QuillbrassaApp : public QObject, public ExistingSingleton<QuillbrassaApp>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON

public:
    static constexpr const char *mainWindowUrl = "qrc:/Quillbrassa/Shell/Main.qml";

    explicit QuillbrassaApp(RadioStore::Environment environment, ShellOptions options = {}, QObject *parent = nullptr);
    ~QuillbrassaApp() override;

    RadioStore &store() { return *m_store; }
    StoreCompanion &companion() { return m_companion; }
    QQmlEngine &engine() { return *m_engine; }
    ShellPreferences &preferences() { return m_preferences; }
    QQuickWindow *mainWindow() const { return m_delegate.mainWindow(); }
    MenuBarPlayer &menuBarPlayer() { return *m_menuBarPlayer; }

    // Shows, raises and activates the main window (a second launch, the tray's "Vis Quillbrassa", MPRIS Raise).
    Q_INVOKABLE void showMainWindow();
    // Ends the process whatever the window says: the window refuses to close, so a plain quit() would be ignored.
    Q_INVOKABLE void quit();

    // The text a menu shows for an action's shortcut (a key sequence text or a standard key), empty for none.
    Q_INVOKABLE static QString shortcutText(const QVariant &shortcut);

private:
    void openMainWindow();

    ShellPreferences m_preferences;
    std::unique_ptr<RadioStore> m_store;
    ThemeState m_theme;
    LanguageState m_language;
    RadioMenuModel m_radioMenu;
    std::unique_ptr<ReduceMotion> m_reduceMotion;
    MotionState m_motion;
    StoreCompanion m_companion;
    QuillbrassaAppDelegate m_delegate;
    StationLogoCache m_logos;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MenuBarPlayer> m_menuBarPlayer;
};
