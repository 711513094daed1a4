import QtQuick
import Quillbrassa.Theme

// One glyph of the icon font, by codepoint, `size` pixels high.
Text {
    property int codepoint: 0
    property real size: 13

    text: String.fromCodePoint(codepoint)
    font.family: Fonts.icons
    font.pixelSize: size
    color: Theme.primaryInk
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
