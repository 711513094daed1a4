import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Quillbrassa.Theme

// The one scrolling list every browser tab shows its rows in: rows 8 apart with 12 below the last, an optional
// header above them (a header card, a status line) and a text in place of the rows while there are none. A themed
// scroll bar shows while the rows overflow; the list stops at its ends. Rows are kept and reused as they scroll.
//
// The list is one Tab stop: Up, Down, Page Up, Page Down, Home and End move its current row (ringed while the list
// has the focus itself) and Return reports `activated` for it. Space is left to the window (play/pause).
ListView {
    id: list

    property Component headerContent: null
    // Whether the keys move the rows: the focus is on the list or its current row, not in a field of the header or
    // on a button inside a row. Rows show their keyboard ring by it.
    readonly property bool rowsFocused: activeFocus
        && (Window.activeFocusItem === list || (currentItem !== null && Window.activeFocusItem === currentItem))
    property string emptyText
    property real emptyTextSize: 13
    property real emptyTopMargin: 6

    signal activated(int index)

    // A list at its top stays there when its header grows (a status line comes), so the header shows and the
    // rows move down; one scrolled down keeps its rows in place.
    property bool atTop: true
    onMovementEnded: atTop = atYBeginning
    function keepTop() {
        if (atTop)
            positionViewAtBeginning()
    }

    // Rows a page key moves by: those that fit the list's height.
    readonly property int pageRows: Math.max(1, Math.floor(height / ((currentItem ? currentItem.height : 52) + spacing)))

    // The first row in sight, -1 when none is.
    function firstShownIndex() {
        for (let y = contentY; y < contentY + height; y += 4) {
            const at = indexAt(width / 2, y)
            if (at >= 0)
                return at
        }
        return -1
    }

    function moveCurrent(to) {
        if (count === 0)
            return
        currentIndex = Math.max(0, Math.min(count - 1, to))
        positionViewAtIndex(currentIndex, ListView.Contain)
        atTop = atYBeginning
    }

    spacing: 8
    bottomMargin: 12
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    boundsMovement: Flickable.StopAtBounds
    activeFocusOnTab: true
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false
    // No current row until the keyboard or a click picks one: a view keeps its current row's delegate alive,
    // and with it that row's picture transfer, however far the list scrolls away.
    currentIndex: -1

    // Each frame Qt sends a synthetic hover for a still pointer before the list lays its rows out, so after the
    // last step of a scroll the row that came under the pointer would not learn it. Once the rows have settled,
    // one more frame (an invisible item moves) sends the hover to where the rows are now.
    onContentYChanged: hoverSettle.restart()
    Timer {
        id: hoverSettle
        interval: 50
        onTriggered: hoverNudge.x = 1 - hoverNudge.x
    }
    Item {
        id: hoverNudge
        visible: false
    }

    // Coming in with Tab, the ring starts on a row in sight.
    onActiveFocusChanged: {
        if (!activeFocus || count === 0)
            return
        const item = currentItem
        if (!item || item.y + item.height <= contentY || item.y >= contentY + height)
            currentIndex = Math.max(0, firstShownIndex())
    }

    Keys.onPressed: (event) => {
        // Keys a field in the header or a row's button leaves unused are not the list's to move by.
        if (!rowsFocused) {
            event.accepted = false
            return
        }
        switch (event.key) {
        case Qt.Key_PageDown:
            moveCurrent(currentIndex + pageRows)
            break
        case Qt.Key_PageUp:
            moveCurrent(currentIndex - pageRows)
            break
        case Qt.Key_Home:
            moveCurrent(0)
            break
        case Qt.Key_End:
            moveCurrent(count - 1)
            break
        case Qt.Key_Up:
            moveCurrent(currentIndex - 1)
            break
        case Qt.Key_Down:
            moveCurrent(currentIndex + 1)
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (currentIndex >= 0 && currentIndex < count)
                list.activated(currentIndex)
            break
        default:
            return
        }
        event.accepted = true
    }

    header: Column {
        id: top
        width: list.width
        readonly property bool hasContent: headerLoader.item !== null && headerLoader.item.visible
        readonly property bool showsEmpty: list.count === 0 && list.emptyText.length > 0
        // After the list has placed the header anew.
        onHeightChanged: Qt.callLater(list.keepTop)

        Loader {
            id: headerLoader
            width: parent.width
            sourceComponent: list.headerContent
        }
        Text {
            objectName: "emptyText"
            width: parent.width
            visible: top.showsEmpty
            topPadding: (top.hasContent ? list.spacing : 0) + list.emptyTopMargin
            text: list.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Fonts.text
            font.pixelSize: Math.round(list.emptyTextSize)
            color: Theme.secondaryInk
        }
        // The stack's spacing between the header and the first row.
        Item {
            width: 1
            height: top.hasContent && list.count > 0 ? list.spacing : 0
        }
    }

    T.ScrollBar.vertical: T.ScrollBar {
        id: bar
        objectName: "listScrollBar"
        readonly property bool overflowing: list.contentHeight > list.height
        policy: overflowing ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
        // Hidden, it leaves the rows' right edge to the rows.
        visible: overflowing
        hoverEnabled: true
        padding: 2
        implicitWidth: 9
        minimumSize: 0.08

        contentItem: Rectangle {
            implicitWidth: 5
            radius: width / 2
            color: Theme.secondaryInk
            opacity: bar.pressed ? 0.75 : (bar.hovered ? 0.6 : 0.4)
        }
    }
}
