import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// One entry of the play history: the artwork (or the play symbol), what was heard, who and where, and the time of
// day. The whole card is one button that replays the entry; for screen readers it is named by what it shows.
Item {
    id: row

    required property int index
    required property string title
    required property string subtitle
    required property string time
    required property url artworkURL
    required property string fallbackGlyph

    signal play()

    readonly property bool hover: hoverHandler.hovered
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view !== null
        && ListView.view.rowsFocused === true
    readonly property real textLeft: 12 + 36 + 12
    // Texts end at the flexible space (at least 8, with the spacing on both sides) before the time.
    readonly property real textRight: timeText.x - 12 - 8 - 12

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 600
    implicitHeight: 52
    height: implicitHeight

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
    TapHandler {
        onTapped: {
            if (row.ListView.view)
                row.ListView.view.currentIndex = row.index
            row.play()
        }
    }


    StationLogoThumbnail {
        id: thumbnail
        objectName: "rowThumbnail"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 36
        url: row.artworkURL
        fallbackGlyph: row.fallbackGlyph
    }

    Column {
        x: row.textLeft
        width: Math.max(0, row.textRight - row.textLeft)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            objectName: "rowTitle"
            width: Math.min(implicitWidth, parent.width)
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Fonts.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.primaryInk
            Accessible.ignored: true
        }
        Text {
            objectName: "rowSubtitle"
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

    Text {
        id: timeText
        objectName: "rowTime"
        x: row.width - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        text: row.time
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Theme.subduedInk
        Accessible.ignored: true
    }


    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: row.play()
}
