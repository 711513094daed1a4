import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls
import Quillbrassa.Browsers

// A sideways-scrolling strip of text chips on small cards, one per label, reporting which was picked: the
// concierge's example prompts and the podcast topics.
ChipStrip {
    id: strip

    property var labels: []
    property real textSize: 11.5
    // Each chip's objectName is this followed by its index.
    property string chipName: "chip_"

    signal picked(int index)

    spacing: 7

    Repeater {
        model: strip.labels
        delegate: PlainButton {
            required property int index
            required property string modelData
            objectName: strip.chipName + index
            // Whole pixels, so each chip's stroke lands on the pixel grid.
            width: Math.ceil(implicitWidth)
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: modelData
            textSize: strip.textSize
            textWeight: Font.Medium
            ink: Theme.secondaryInk
            fill: Theme.panel
            stroke: Theme.edge
            strokeWidth: 1
            radius: 7
            horizontalPadding: 10
            verticalPadding: 5
            onClicked: strip.picked(index)
        }
    }
}
