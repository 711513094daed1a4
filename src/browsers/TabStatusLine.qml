import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// The status line of the concierge, podcast and directory lists: a small spinner beside the text while `progress`,
// else the text alone (a notice, an instruction), `topPadding` below what is above it.
Item {
    id: line

    property bool progress: false
    property string text
    property real topPadding: 4
    property string spinnerName: "statusSpinner"
    property string textName: "statusText"

    // Hidden, it takes no room, also in a list header that sizes to it.
    implicitHeight: visible ? label.implicitHeight + topPadding : 0

    Spinner {
        objectName: line.spinnerName
        anchors.verticalCenter: label.verticalCenter
        size: 16
        visible: line.progress && line.visible
        running: visible
    }
    Text {
        id: label
        objectName: line.textName
        x: line.progress ? 16 + 10 : 0
        y: line.topPadding
        width: line.width - x
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Fonts.text
        font.pixelSize: 13
        color: Theme.secondaryInk
    }
}
