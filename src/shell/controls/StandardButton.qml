import QtQuick
import Quillbrassa.Theme

// The standard push button: a raised panel with the card's edge.
PlainButton {
    ink: Theme.primaryInk
    fill: down ? Theme.panel : Theme.hoverPanel
    stroke: Theme.edge
    strokeWidth: 1
    radius: 6
    textSize: 12
    textWeight: Font.Medium
    horizontalPadding: 14
    verticalPadding: 5
}
