import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls
import Quillbrassa.Browsers

// One saved song: the artwork, the title over the artist and station, a button per streaming service and the
// delete button. The row itself takes no clicks. While the song's link is looked up, its four service buttons are
// disabled and the one clicked shows the progress indicator; that state is the model's, kept per song, so it
// survives the row being reused for another song while it scrolls.
Item {
    id: row

    required property int index
    required property string title
    required property string subtitle
    required property string accessibleName
    required property url artworkURL
    required property string fallbackGlyph
    required property var serviceButtons
    property string deleteToolTip

    signal openIn(int service)
    signal remove()

    readonly property bool hover: hoverHandler.hovered
    // The list's current row while the list itself has the keyboard focus (not a field in its header).
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view !== null
        && ListView.view.rowsFocused === true

    readonly property real padding: 12
    readonly property real textLeft: padding + 40 + 12
    // Texts end where the flexible space (at least 8, with the stack's spacing on both sides) begins.
    readonly property real textRight: services.x - 12 - 8 - 12

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 600
    implicitHeight: 56
    height: implicitHeight

    // A reused row starts afresh: no hover until the pointer moves, and no picture of the row it showed before.
    ListView.onPooled: thumbnail.active = false
    ListView.onReused: {
        hoverHandler.enabled = false
        hoverHandler.enabled = true
        thumbnail.active = true
    }

    HoverHandler {
        id: hoverHandler
    }
    RowCard {
        anchors.fill: parent
        z: -1
        hover: row.hover
        keyboardCurrent: row.keyboardCurrent
    }

    StationLogoThumbnail {
        id: thumbnail
        objectName: "songThumbnail"
        x: row.padding
        anchors.verticalCenter: parent.verticalCenter
        size: 40
        url: row.artworkURL
        fallbackGlyph: row.fallbackGlyph
    }

    Column {
        x: row.textLeft
        width: Math.max(0, row.textRight - row.textLeft)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            objectName: "songTitle"
            width: Math.min(implicitWidth, parent.width)
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Fonts.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.primaryInk
            Accessible.ignored: true
        }
        Text {
            objectName: "songSubtitle"
            width: Math.min(implicitWidth, parent.width)
            text: row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Fonts.text
            font.pixelSize: 12
            color: Theme.secondaryInk
            Accessible.ignored: true
        }
    }

    Row {
        id: services
        x: deleteButton.x - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        Repeater {
            model: row.serviceButtons
            delegate: PlainButton {
                required property var modelData
                objectName: "serviceButton_" + modelData.service
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: modelData.label
                textSize: 10.5
                textWeight: Font.DemiBold
                ink: Theme.primaryInk
                fill: Qt.rgba(1, 1, 1, 0.08)
                radius: 6
                horizontalPadding: 8
                verticalPadding: 4
                // The mini progress indicator, in place of the (absent) symbol.
                symbolSize: 10
                busy: modelData.spinning
                enabled: modelData.enabled
                helpText: modelData.toolTip
                onClicked: row.openIn(modelData.service)
            }
        }
    }

    IconButton {
        id: deleteButton
        objectName: "songDelete"
        x: row.width - row.padding - width
        anchors.verticalCenter: parent.verticalCenter
        frameSize: 26
        symbol: "trash"
        symbolSize: 12.5
        ink: Theme.subduedInk
        helpText: row.deleteToolTip
        onClicked: row.remove()
    }

    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
}
