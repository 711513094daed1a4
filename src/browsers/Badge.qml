import QtQuick
import Quillbrassa.Theme

// A short monospaced mark on a rounded fill ("LOSSLESS", "DIREKTE", the format badge).
Rectangle {
    id: badge

    property string text
    property real textSize: 8
    property int textWeight: Font.Bold
    property color ink: Theme.accentButtonInk
    property color fill: Theme.accent
    property real horizontalPadding: 5
    property real verticalPadding: 2

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    width: implicitWidth
    height: implicitHeight
    radius: 4
    color: fill

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Math.round(badge.textSize)
        font.weight: badge.textWeight
        color: badge.ink
        Accessible.ignored: true
    }
}
