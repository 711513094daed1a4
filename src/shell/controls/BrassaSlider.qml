import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme

// A horizontal slider filled in `tint` up to its handle. It shows `shownValue` (bind it to where the value lives)
// except while the pointer holds it, when the handle follows the pointer alone. The listener's changes come out
// in `moved` (read `value` there) for the owner to write back; nothing else writes, so a binding that is
// evaluated again, or a value outside the range that the slider shows at its end, never reaches the owner.
T.Slider {
    id: control

    property real shownValue: 0
    property color tint: Theme.accent

    Binding on value {
        value: control.shownValue
        when: !control.pressed
        restoreMode: Binding.RestoreNone
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: 96
    implicitHeight: 18
    opacity: enabled ? 1 : 0.45

    background: Item {
        x: control.leftPadding
        width: control.availableWidth
        height: control.height

        Rectangle {
            id: track
            y: Math.round((parent.height - height) / 2)
            width: parent.width
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.12)
        }
        Rectangle {
            y: track.y
            width: control.visualPosition * (parent.width - control.handle.width) + control.handle.width / 2
            height: track.height
            radius: 2
            color: control.tint
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: Math.round((control.height - height) / 2)
        implicitWidth: 14
        implicitHeight: 14
        radius: 7
        color: "white"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.25)

        // Keyboard focus shows as a ring in the accent colour.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: width / 2
            color: "transparent"
            border.width: 1
            border.color: Theme.accent
            visible: control.visualFocus
        }
    }

    Accessible.role: Accessible.Slider
    Accessible.onIncreaseAction: {
        if (!control.enabled)
            return
        control.increase()
        control.moved()
    }
    Accessible.onDecreaseAction: {
        if (!control.enabled)
            return
        control.decrease()
        control.moved()
    }
}
