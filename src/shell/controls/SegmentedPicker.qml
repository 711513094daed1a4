import QtQuick
import Quillbrassa.Theme

// A labelled row of segments, one per choice of `segments` ([{text, value}]). The segment whose value equals
// `value` is selected; when the value matches none, none is. A click reports its value in `activated`; the owner
// writes it where the value lives.
Row {
    id: picker

    property string label
    property var segments: []
    property var value
    signal activated(var value)

    spacing: 10

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: picker.label
        textFormat: Text.PlainText
        visible: picker.label.length > 0
        font.family: Fonts.text
        font.pixelSize: 12
        color: Theme.primaryInk
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: segmentRow.implicitWidth + 4
        implicitHeight: segmentRow.implicitHeight + 4
        radius: 7
        color: Theme.panel
        border.width: 1
        border.color: Theme.edge

        Row {
            id: segmentRow
            anchors.centerIn: parent
            spacing: 2

            Repeater {
                model: picker.segments

                delegate: PlainButton {
                    required property var modelData
                    readonly property bool selected: modelData.value === picker.value
                    objectName: "segment_" + modelData.value

                    text: modelData.text
                    textSize: 12
                    textWeight: selected ? Font.DemiBold : Font.Medium
                    ink: selected ? Theme.accentButtonInk : Theme.secondaryInk
                    fill: selected ? Theme.accent : "transparent"
                    radius: 5
                    horizontalPadding: 12
                    verticalPadding: 4
                    onClicked: picker.activated(modelData.value)

                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: selected
                }
            }
        }
    }
}
