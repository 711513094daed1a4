import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// A label and its menu, 96 pixels together (the Hi-Fi bar's "Format" and "Bitrate"). It shows the choice at
// `currentIndex` and reports the listener's pick in `activated`.
Item {
    id: menu

    property string label
    property var choices: []
    property int currentIndex: -1
    signal activated(int index)

    implicitWidth: 96
    implicitHeight: picker.implicitHeight

    Text {
        id: caption
        anchors.verticalCenter: parent.verticalCenter
        text: menu.label
        textFormat: Text.PlainText
        font.family: Fonts.text
        font.pixelSize: 11
        color: Theme.secondaryInk
        Accessible.ignored: true
    }
    MenuPicker {
        id: picker
        objectName: menu.objectName + "Picker"
        x: caption.width + 4
        width: menu.width - x
        anchors.verticalCenter: parent.verticalCenter
        // Tight insets and a small chevron leave the short choices whole in the narrow menu.
        leftPadding: 6
        rightPadding: 4 + indicator.width + 2
        implicitHeight: 24
        font.pixelSize: 11
        indicator: Symbol {
            x: picker.width - width - 4
            y: (picker.height - height) / 2
            name: "chevron.up.chevron.down"
            size: 11
            color: Theme.secondaryInk
        }
        accessibleName: menu.label
        model: menu.choices
        currentIndex: menu.currentIndex
        onActivated: (index) => menu.activated(index)
    }
}
