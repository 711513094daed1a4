import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme

// The live visualizer's card: the mode column on the left and the drawing area beside it, which show the studio
// controller's analysis while `isPlaying`.
BrassaCard {
    id: bar

    property var studio
    property bool isPlaying: false

    radius: 11
    implicitHeight: row.implicitHeight + 16

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Item {
            objectName: "visualizerModes"
            Layout.preferredWidth: 78
            Layout.fillHeight: true
        }

        Rectangle {
            objectName: "visualizerDrawingArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 62
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.32)
            border.width: 1
            border.color: Theme.edge
        }
    }
}
