import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Transport

// Five small bars standing on a common floor that dance with the clock while `active`, at rest otherwise. The
// bars move only while the window is on screen, and not at all with reduced motion.
Item {
    id: meter

    property bool active: false
    // The studio whose analysis results pace the bars while they come.
    property var studio: null
    readonly property bool onScreen: Window.window !== null && Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized

    // Something else redraws the window now: the bars may move in the same frame (see LiveMiniVULevels).
    function step() {
        levels.step()
    }

    implicitWidth: 26
    implicitHeight: 22
    Accessible.ignored: true

    LiveMiniVULevels {
        id: levels
        active: meter.active && meter.onScreen
        reduceMotion: Motion.reduced
        studio: meter.studio
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2.5

        Repeater {
            model: 5

            Rectangle {
                required property int index
                anchors.bottom: parent.bottom
                width: 3
                height: levels.heights[index]
                radius: 1.5
                color: index < 4 ? Theme.accent : Theme.secondaryAccent
            }
        }
    }
}
