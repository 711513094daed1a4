import QtQuick

// A row of chips that scrolls sideways, without indicators, once it is wider than its place: the wheel moves it
// (either direction of the wheel), and a chip that takes the keyboard focus is scrolled into view.
Flickable {
    id: strip

    property real spacing: 6
    default property alias chips: row.data

    // Scrolls so that `item` (inside the strip) is wholly in view.
    function reveal(item) {
        const left = item.mapToItem(row, 0, 0).x
        if (left < contentX)
            contentX = left
        else if (left + item.width > contentX + width)
            contentX = Math.min(contentWidth - width, left + item.width - width)
    }

    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    boundsMovement: Flickable.StopAtBounds
    interactive: contentWidth > width
    clip: true

    Row {
        id: row
        height: strip.height
        spacing: strip.spacing
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        target: null
        onWheel: (event) => {
            const delta = Math.abs(event.pixelDelta.x) + Math.abs(event.pixelDelta.y) > 0
                ? (Math.abs(event.pixelDelta.x) > Math.abs(event.pixelDelta.y) ? event.pixelDelta.x : event.pixelDelta.y)
                : (Math.abs(event.angleDelta.x) > Math.abs(event.angleDelta.y) ? event.angleDelta.x
                                                                                   : event.angleDelta.y) / 120 * 48
            strip.contentX = Math.max(0, Math.min(strip.contentWidth - strip.width, strip.contentX - delta))
        }
    }

    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: {
        for (let item = focusedItem; item; item = item.parent) {
            if (item === row) {
                if (strip.contentWidth > strip.width)
                    reveal(focusedItem)
                return
            }
        }
    }
}
