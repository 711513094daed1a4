import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme
import Quillbrassa.Controls

// A popover hanging from its parent (the button that opens it): a card with a soft shadow and an arrow whose tip
// sits on the button's bottom centre, below the button, or above it with the tip on its top centre when the room
// below is short. The body keeps 8 pixels from the window's edges; the arrow stays on the button.
//
// The content is built afresh each time it opens (a Loader active only while open). The owner binds `visible`
// to its flag and writes false in `onClosed`:
//
//     Popover { parent: button; visible: owner.showing; onClosed: owner.showing = false; content: Component { … } }
//
// A press outside closes it, except on its own button, whose click toggles the flag (closing on any press
// outside would reopen it on that click). Escape closes it through a shortcut of its own: the popup's own Escape
// handling, like a modal popup, would block the window's shortcuts while it is open.
T.Popup {
    id: popover

    property Component content
    readonly property Item contentRoot: loader.item
    readonly property real arrowWidth: 14
    readonly property real arrowHeight: 7

    // The button's place in the window, read afresh when the popover opens or anything it hangs from moves.
    property int placementTick: 0
    readonly property rect anchorRect: {
        placementTick
        if (!parent)
            return Qt.rect(0, 0, 0, 0)
        parent.x
        parent.y
        parent.width
        parent.height
        const p = parent.mapToItem(null, 0, 0)
        return Qt.rect(p.x, p.y, parent.width, parent.height)
    }
    readonly property real windowWidth: parent && parent.Window.window ? parent.Window.window.width : 0
    readonly property real windowHeight: parent && parent.Window.window ? parent.Window.window.height : 0
    readonly property bool opensUpward: {
        const below = windowHeight - (anchorRect.y + anchorRect.height) - arrowHeight - margins
        const above = anchorRect.y - arrowHeight - margins
        return height > below && above > below
    }
    // The arrow's left edge in the popover's own coordinates.
    readonly property real arrowX: Math.max(10, Math.min(width - 10 - arrowWidth,
        anchorRect.width / 2 - x - arrowWidth / 2))

    margins: 8
    padding: 0
    closePolicy: T.Popup.CloseOnPressOutsideParent
    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: contentHeight + topPadding + bottomPadding
    x: {
        const wanted = anchorRect.x + (anchorRect.width - width) / 2
        const inside = Math.max(margins, Math.min(windowWidth - margins - width, wanted))
        return Math.round(inside - anchorRect.x)
    }
    y: opensUpward ? -height - arrowHeight : anchorRect.height + arrowHeight

    onAboutToShow: placementTick++

    Connections {
        target: popover.parent ? popover.parent.Window.window : null
        function onWidthChanged() { popover.placementTick++ }
        function onHeightChanged() { popover.placementTick++ }
    }

    contentItem: Loader {
        id: loader
        active: popover.visible
        sourceComponent: popover.content
    }

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 10
            blur: 18
            offsetY: 6
            color: "#66000000"
            hollow: true
        }
        BrassaCard {
            anchors.fill: parent
            radius: 10
        }
        PopoverArrow {
            objectName: "popoverArrow"
            x: popover.arrowX
            y: popover.opensUpward ? parent.height - 1 : -popover.arrowHeight
            width: popover.arrowWidth
            height: popover.arrowHeight + 1
            pointsDown: popover.opensUpward
            fill: Theme.panel
            stroke: Theme.edge
        }
        Shortcut {
            sequence: "Escape"
            enabled: popover.opened
            onActivated: popover.close()
        }
    }
}
