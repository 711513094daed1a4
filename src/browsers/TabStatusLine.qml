import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// The status line of the concierge and podcast tabs: a small spinner beside the text while `progress`, else the
// text alone (a notice, an instruction), `topPadding` below what is above it.
Item {
    id: line

    property bool progress: false
    property string text
    property real topPadding: 4

    implicitHeight: label.implicitHeight + topPadding

    Spinner {
        objectName: "statusSpinner"
        anchors.verticalCenter: label.verticalCenter
        size: 16
        visible: line.progress && line.visible
        running: visible
    }
    Text {
        id: label
        objectName: "statusText"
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
