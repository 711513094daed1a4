import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme

// The progress indicator: eight spokes turning in the ink colour, `size` pixels square (12 for a mini indicator,
// 16 for a small one). It turns only while running, shown and in a window on screen, so a hidden one costs nothing.
T.BusyIndicator {
    id: control

    property real size: 16
    property color ink: Theme.secondaryInk
    readonly property bool turning: running && visible && Window.window !== null
        && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    implicitWidth: size
    implicitHeight: size
    padding: 0

    contentItem: Item {
        id: wheel
        implicitWidth: control.size
        implicitHeight: control.size

        Repeater {
            model: 8
            delegate: Rectangle {
                required property int index
                x: (wheel.width - width) / 2
                y: 0
                width: Math.max(1.5, control.size * 0.12)
                height: control.size * 0.3
                radius: width / 2
                color: control.ink
                opacity: 1 - index * 0.1
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: wheel.height / 2
                    angle: -index * 45
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
            running: control.turning
        }
    }

    // The text or the button beside it says what is under way.
    Accessible.ignored: true
}
