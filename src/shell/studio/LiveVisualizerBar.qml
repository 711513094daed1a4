import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Controls
import Quillbrassa.Studio

// The live visualizer's card: the mode column on the left and the drawing area beside it, which show the studio
// controller's analysis while `isPlaying`. The canvas draws in C++ as results arrive; nothing here reads them.
BrassaCard {
    id: bar

    property var studio
    property bool isPlaying: false

    radius: 11
    implicitHeight: row.implicitHeight + 16

    VisualizerBarModel {
        id: barModel
        studio: bar.studio
        english: Language.english
        isPlaying: bar.isPlaying
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Column {
            objectName: "visualizerModes"
            Layout.preferredWidth: 78
            Layout.alignment: Qt.AlignVCenter
            spacing: 4

            Repeater {
                model: barModel

                PlainButton {
                    id: modeButton
                    required property int index
                    required property string label
                    required property bool selected
                    // 1 when selected; the colours blend over 0.15 s as the selection moves.
                    property real lit: selected ? 1 : 0
                    Behavior on lit {
                        NumberAnimation {
                            duration: 150
                            easing.type: Easing.InOutQuad
                        }
                    }

                    objectName: "visualizerMode_" + index
                    // Three of them fill the drawing area's 62 pixels.
                    fixedWidth: 78
                    fixedHeight: 18
                    verticalPadding: 0
                    horizontalPadding: 0
                    text: label
                    textSize: 9.5
                    textWeight: selected ? Font.Bold : Font.Medium
                    monospaced: true
                    radius: 5
                    ink: Qt.tint(Theme.secondaryInk, Qt.rgba(Theme.accentButtonInk.r, Theme.accentButtonInk.g,
                                                             Theme.accentButtonInk.b, lit))
                    fill: Qt.tint(Qt.rgba(1, 1, 1, 0.05), Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, lit))
                    Accessible.checkable: true
                    Accessible.checked: selected
                    onClicked: barModel.select(index)
                }
            }
        }

        Rectangle {
            objectName: "visualizerDrawingArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 62
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.32)

            VisualizerCanvas {
                objectName: "visualizerCanvas"
                anchors.fill: parent
                studio: bar.studio
                isPlaying: bar.isPlaying
                accent: Theme.accent
                secondaryAccent: Theme.secondaryAccent
                primaryInk: Theme.primaryInk
                subduedInk: Theme.subduedInk
            }

            // The edge lies over the drawing, inside the area.
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: Theme.edge
            }

            Text {
                objectName: "visualizerNotice"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 16)
                visible: barModel.notice.length > 0
                text: barModel.notice
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Fonts.mono
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.subduedInk
            }
        }
    }
}
