import QtQuick
import Quillbrassa.Theme

// The card under a list row: `hoverPanel` while the pointer is over the row, else `panel`, with the edge stroke; the
// current station's half-accent border; and the 1-pixel accent ring of the list's current row while the list has
// the keyboard focus. Nothing of it animates.
Item {
    id: card

    property bool hover: false
    property bool current: false
    property bool keyboardCurrent: false

    Rectangle {
        objectName: "rowCard"
        anchors.fill: parent
        radius: 10
        color: card.hover ? Theme.hoverPanel : Theme.panel
        border.width: 1
        border.color: Theme.edge
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
        visible: card.current
    }
    Rectangle {
        objectName: "rowFocusRing"
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Theme.accent
        visible: card.keyboardCurrent
    }
}
