import QtQuick
import QtQuick.Controls.Basic
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Shell

// The window's menu bar: the app's own menu and "Radio" with the playback commands and the three preferences.
// The "Radio" items read Norwegian in both languages but for the three preference labels.
MenuBar {
    id: bar

    required property ApplicationWindow window

    delegate: MenuBarItem {
        font.pixelSize: 13
    }

    Menu {
        title: "Quillbrassa"
        delegate: BrassaMenuItem {}

        Action {
            objectName: "closeWindowAction"
            text: Language.english ? "Close Window" : "Lukk vindu"
            shortcut: StandardKey.Close
            onTriggered: bar.window.close()
        }
        MenuSeparator {}
        Action {
            objectName: "quitAction"
            text: Language.english ? "Quit Quillbrassa" : "Avslutt Quillbrassa"
            shortcut: StandardKey.Quit
            onTriggered: App.quit()
        }
    }

    Menu {
        title: "Radio"
        delegate: BrassaMenuItem {}

        Action {
            objectName: "playPauseAction"
            text: RadioMenu.playPauseText
            shortcut: "Space"
            onTriggered: RadioMenu.togglePlay()
        }
        Action {
            objectName: "previousStationAction"
            text: "Forrige kanal"
            shortcut: "Ctrl+Left"
            onTriggered: RadioMenu.stepStation(-1)
        }
        Action {
            objectName: "nextStationAction"
            text: "Neste kanal"
            shortcut: "Ctrl+Right"
            onTriggered: RadioMenu.stepStation(1)
        }
        MenuSeparator {}
        Menu {
            id: themeMenu
            objectName: "themeMenu"
            title: Language.english ? "Theme" : "Tema"
            delegate: BrassaMenuItem {}

            Instantiator {
                model: Theme.choices
                delegate: BrassaMenuItem {
                    required property var modelData
                    text: modelData.name
                    marked: Preferences.themeRaw === modelData.raw
                    onTriggered: Preferences.themeRaw = modelData.raw
                }
                onObjectAdded: (index, item) => themeMenu.insertItem(index, item)
                onObjectRemoved: (index, item) => themeMenu.removeItem(item)
            }
        }
        Menu {
            objectName: "languageMenu"
            title: Language.english ? "Language" : "Språk"
            delegate: BrassaMenuItem {}

            BrassaMenuItem {
                text: "Norsk"
                marked: Preferences.languageRaw === "no"
                onTriggered: Preferences.languageRaw = "no"
            }
            BrassaMenuItem {
                text: "English"
                marked: Preferences.languageRaw === "en"
                onTriggered: Preferences.languageRaw = "en"
            }
        }
        BrassaMenuItem {
            objectName: "menuBarPlayerItem"
            text: Language.english ? "Menu bar player" : "Spiller i menylinjen"
            marked: Preferences.showMenuBarPlayer
            onTriggered: Preferences.showMenuBarPlayer = !Preferences.showMenuBarPlayer
        }
    }
}
