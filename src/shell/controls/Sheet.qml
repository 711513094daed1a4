import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme
import Quillbrassa.Controls

// A modal sheet hanging from the top of its parent (the main view), centred, on the canvas colour with a soft
// shadow and no dimming. A press outside does nothing; Escape asks for `cancelled`, which the owner answers by
// closing it. The content is built afresh each time it opens. The owner binds `visible` to its flag.
T.Popup {
    id: sheet

    property Component content
    readonly property Item contentRoot: loader.item
    signal cancelled()

    modal: true
    dim: false
    closePolicy: T.Popup.NoAutoClose
    padding: 0
    z: 5
    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: contentHeight + topPadding + bottomPadding
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: 0

    contentItem: Loader {
        id: loader
        active: sheet.visible
        sourceComponent: sheet.content
    }

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 10
            blur: 24
            offsetY: 8
            color: "#80000000"
            hollow: true
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.canvasBackground
            border.width: 1
            border.color: Theme.edge
        }
        Shortcut {
            sequence: "Escape"
            enabled: sheet.opened
            onActivated: sheet.cancelled()
        }
    }
}
