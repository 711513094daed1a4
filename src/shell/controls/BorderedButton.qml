import QtQuick
import Quillbrassa.Theme

// The bordered button: its label and stroke in the tint, on the tint at 0.16.
PlainButton {
    id: control

    property color tint: Theme.accent

    ink: tint
    fill: Qt.rgba(tint.r, tint.g, tint.b, down ? 0.28 : 0.16)
    stroke: Qt.rgba(tint.r, tint.g, tint.b, 0.45)
    strokeWidth: 1
    radius: 6
    textSize: 12
    textWeight: Font.Medium
    horizontalPadding: 10
    verticalPadding: 5
}
