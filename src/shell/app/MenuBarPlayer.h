#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class RadioMenuModel;

// The player in the desktop's tray (a StatusNotifierItem where the desktop hosts one): an icon whose menu shows
// what plays and steers playback. A left click opens the same menu. Where no tray host exists it shows nothing
// and the window alone serves.
class MenuBarPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MenuBarPlayer(RadioMenuModel &model, QObject *parent = nullptr);

    void setShown(bool shown);
    bool isShown() const { return m_icon.isVisible(); }
    const QMenu &menu() const { return m_menu; }

Q_SIGNALS:
    void showWindowRequested();
    void quitRequested();

private:
    void rebuild();

    RadioMenuModel &m_model;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
};
