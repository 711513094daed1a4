import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme

// A switch in the accent colour. It shows what it is bound to and reports the listener's flips in `toggled`;
// the owner writes the new value where it lives, so the switch keeps no copy of its own.
T.Switch {
    id: control

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    spacing: 6
    implicitWidth: leftPadding + rightPadding + indicator.implicitWidth
        + (text.length > 0 ? spacing + contentItem.implicitWidth : 0)
    implicitHeight: Math.max(indicator.implicitHeight, contentItem.implicitHeight) + topPadding + bottomPadding

    indicator: Rectangle {
        implicitWidth: 32
        implicitHeight: 18
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.hoverPanel
        border.width: control.checked ? 0 : 1
        border.color: Theme.edge

        Rectangle {
            width: 14
            height: 14
            radius: 7
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: control.checked ? Theme.accentButtonInk : Theme.secondaryInk
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        visible: control.text.length > 0
        font.family: Fonts.text
        font.pixelSize: 12
        color: Theme.primaryInk
        verticalAlignment: Text.AlignVCenter
    }

    // Rings the whole switch while it has the keyboard focus.
    Rectangle {
        x: control.indicator.x - 2
        y: control.indicator.y - 2
        width: control.indicator.width + 4
        height: control.indicator.height + 4
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.accent
        visible: control.visualFocus
    }

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: {
        if (!control.enabled)
            return
        control.toggle()
        control.toggled()
    }
}
