import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// One band's gain, −12 dB at the bottom to +12 dB at the top, drawn as a track with a bar from the middle to the
// thumb. A press anywhere on it counts, and so does every pointer move while pressed; positions outside clamp to
// the nearer end. The gain comes out in `pressedAt` (y in the slider's coordinates) for the owner to set.
Item {
    id: slider

    property real gain: 0
    property color accent: Theme.accent
    signal pressedAt(real y)
    // Screen readers step the gain by a decibel.
    signal stepped(int decibels)

    readonly property real thumbY: height * (1 - (gain + 12) / 24)
    readonly property real middle: height / 2

    implicitWidth: 28
    implicitHeight: 112
    opacity: enabled ? 1 : 0.45

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 4
        height: parent.height
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.12)
    }
    Rectangle {
        anchors.centerIn: parent
        width: 12
        height: 1
        color: Qt.rgba(1, 1, 1, 0.32)
    }
    Rectangle {
        objectName: "eqValueBar"
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real span: Math.abs(slider.thumbY - slider.middle)
        y: Math.min(slider.thumbY, slider.middle) + span / 2 - height / 2
        width: 4
        height: Math.max(span, 2)
        radius: 2
        color: slider.accent
    }
    Item {
        objectName: "eqThumb"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(4, Math.min(slider.height - 4, slider.thumbY)) - height / 2
        width: 18
        height: 8

        SoftShadow {
            anchors.fill: parent
            offsetY: 1
            radius: 3
            blur: 2
            color: Qt.rgba(0, 0, 0, 0.45)
        }
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: "white"
        }
    }

    MouseArea {
        objectName: "eqSliderArea"
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => slider.pressedAt(mouse.y)
        onPositionChanged: mouse => slider.pressedAt(mouse.y)
    }

    Accessible.role: Accessible.Slider
    Accessible.onIncreaseAction: if (slider.enabled) slider.stepped(1)
    Accessible.onDecreaseAction: if (slider.enabled) slider.stepped(-1)
}
