import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme

// A check box in the accent colour with its label on the right. Like the switch it reports the listener's flips
// in `toggled` and keeps no copy of the value.
T.CheckBox {
    id: control

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    spacing: 7
    implicitWidth: leftPadding + rightPadding + indicator.implicitWidth + spacing + contentItem.implicitWidth
    implicitHeight: Math.max(indicator.implicitHeight, contentItem.implicitHeight) + topPadding + bottomPadding

    indicator: Rectangle {
        implicitWidth: 15
        implicitHeight: 15
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 4
        color: control.checked ? Theme.accent : Theme.panel
        border.width: control.checked ? 0 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.edge

        Symbol {
            anchors.centerIn: parent
            name: "checkmark"
            size: 13
            color: Theme.accentButtonInk
            visible: control.checked
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font.family: Fonts.text
        font.pixelSize: 12
        color: Theme.primaryInk
        verticalAlignment: Text.AlignVCenter
    }

    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: {
        if (!control.enabled)
            return
        control.toggle()
        control.toggled()
    }
}
