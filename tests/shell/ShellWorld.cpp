/*
 * Runs the app inside the test process on a private bus and private folders, and reaches its menus
 * through QML properties. The constructor sets the environment, then the preferences and the
 * station file, and only then builds the app, which should find all of them in place. The menu
 * helpers build on each other, from the window's menu bar to a menu, its rows and their submenus.
 * A lookup that finds nothing gives null, which the other lookups accept, but trigger needs a real
 * item.
 */
#include "ShellWorld.h"

#include "platform/Preferences.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QQmlListReference>
#include <QQuickItem>

namespace shelltest {

ShellWorld::ShellWorld(const QString &lang, const QList<std::pair<QString, QVariant>> &preferences)
{
    // The app's session bus is the test's own; set before anything in the process first connects.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    // These three outrank LANG when the message language is chosen, so a value inherited from the
    // machine would hide `lang`.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        qunsetenv(name);
    qputenv("LANG", lang.toUtf8());
    for (const auto &[key, value] : preferences)
        preferences::setValue(key, value);
    writeLoopbackLibrary();
    m_app = std::make_unique<QuillbrassaApp>(RadioStore::Environment {});
}

void ShellWorld::writeLoopbackLibrary()
{
    // Shortcuts and the tray play stations; these lead nowhere but stay on this machine (nothing listens there).
    QJsonArray library;
    for (const char *name : {"Loopback A", "Loopback B"}) {
        RadioStation station;
        station.name = QString::fromLatin1(name);
        // The size grows with each station, so the two get the addresses /0.mp3 and /1.mp3.
        station.streamURL = QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(library.size());
        library.append(station.toJson());
    }
    // Opening a file for writing doesn't create its folder.
    QDir().mkpath(m_xdg.appDataDir());
    QFile file(m_xdg.appDataDir() + QStringLiteral("/Stations.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(library).toJson());
}

void ShellWorld::restart()
{
    // Reset first: a plain assignment would build the new app while the old one still ran.
    m_app.reset();
    m_app = std::make_unique<QuillbrassaApp>(RadioStore::Environment {});
}

ShellWorld::~ShellWorld()
{
    // The app ends here while the bus and the folders, destroyed after this body, still exist.
    m_app.reset();
}

QVariant ShellWorld::storedPreference(const QString &key) const
{
    return preferences::value(key);
}

QObject *menuBar(QQuickWindow *window)
{
    return window ? window->property("menuBar").value<QObject *>() : nullptr;
}

namespace {

QObject *itemAt(QObject *menu, int index)
{
    QQuickItem *entry = nullptr;
    // If the call fails, entry stays null.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
    return entry;
}

} // namespace

QObject *menu(QQuickWindow *window, const QString &title)
{
    QObject *bar = menuBar(window);
    if (!bar)
        return nullptr;
    const QQmlListReference menus(bar, "menus");
    for (qsizetype i = 0; i < menus.count(); ++i) {
        QObject *candidate = menus.at(i);
        if (candidate && candidate->property("title").toString() == title)
            return candidate;
    }
    return nullptr;
}

QStringList itemTexts(QObject *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QObject *entry = itemAt(menu, i);
        if (!entry)
            continue;
        const QVariant text = entry->property("text");
        // A row without a text property is a separator; a row whose text is empty stays an empty
        // string.
        texts << (text.isValid() ? text.toString() : QStringLiteral("-"));
    }
    return texts;
}

QObject *item(QObject *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QObject *entry = itemAt(menu, i);
        // The first match wins, and a missing text compares as empty.
        if (entry && entry->property("text").toString() == text)
            return entry;
    }
    return nullptr;
}

QObject *subMenu(QObject *menu, const QString &title)
{
    QObject *entry = item(menu, title);
    // Null both when no row has the title and when the row opens no submenu.
    return entry ? entry->property("subMenu").value<QObject *>() : nullptr;
}

void trigger(QObject *menuItem)
{
    // What a click on the row does: the item's action triggers, or the item's own `triggered` handler runs.
    if (QObject *action = menuItem->property("action").value<QObject *>())
        QMetaObject::invokeMethod(action, "trigger", Q_ARG(QObject *, menuItem));
    else
        QMetaObject::invokeMethod(menuItem, "triggered");
}

} // namespace shelltest
