import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// One symbol of the shared table (Symbols), by name, `size` pixels high in the icon font.
Text {
    property string name
    property real size: 13

    text: Symbols.glyph(name)
    textFormat: Text.PlainText
    font.family: Fonts.icons
    font.pixelSize: Math.round(size)
    color: Theme.primaryInk
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
