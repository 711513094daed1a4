import QtQuick
import QtQuick.Controls.Basic
import Quillbrassa.Theme
import Quillbrassa.Shell

// The main window: one for the whole run. Closing it only hides it (the app's delegate sees to that).
ApplicationWindow {
    id: window

    title: "Quillbrassa"
    width: 920
    height: 820
    minimumWidth: 780
    minimumHeight: 680
    visible: true

    color: Theme.canvasBackground
    font.family: Fonts.text
    font.pixelSize: 13

    // The controls draw with the theme; the window is always dark, whatever the desktop's scheme.
    palette.window: Theme.panel
    palette.windowText: Theme.primaryInk
    palette.base: Theme.panel
    palette.text: Theme.primaryInk
    palette.button: Theme.canvasBackground
    palette.buttonText: Theme.primaryInk
    palette.light: Theme.hoverPanel
    palette.midlight: Theme.hoverPanel
    palette.mid: Theme.hoverPanel
    palette.dark: Theme.edge
    palette.shadow: "#000000"
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.accentButtonInk
    palette.placeholderText: Theme.subduedInk

    menuBar: RadioMenuBar {
        window: window
    }

    MainView {
        anchors.fill: parent
    }
}
