import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls
import Quillbrassa.Browsers

// One episode, one button: the play or pause tile, the title (two lines at most) and the date and duration. The
// current episode takes the accent tile, title and border; it shows the pause glyph while it plays.
Item {
    id: row

    required property int index
    required property string title
    required property string dateText
    required property string durationText
    required property bool current
    required property string tileGlyph
    required property color tileColor
    required property color symbolColor
    required property color titleColor

    signal play()

    readonly property bool hover: hoverHandler.hovered
    // The list's current row while the list itself has the keyboard focus (not a field in its header).
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view !== null
        && ListView.view.rowsFocused === true

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 600
    implicitHeight: Math.max(34, texts.implicitHeight) + 16
    height: implicitHeight

    ListView.onReused: {
        hoverHandler.enabled = false
        hoverHandler.enabled = true
    }

    HoverHandler {
        id: hoverHandler
    }
    TapHandler {
        onTapped: {
            if (row.ListView.view)
                row.ListView.view.currentIndex = row.index
            row.play()
        }
    }
    RowCard {
        anchors.fill: parent
        z: -1
        hover: row.hover
        current: row.current
        keyboardCurrent: row.keyboardCurrent
    }

    Rectangle {
        id: tile
        objectName: "episodeTile"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 8
        color: row.tileColor

        Symbol {
            objectName: "episodeGlyph"
            anchors.centerIn: parent
            name: row.tileGlyph
            size: 13
            font.weight: Font.DemiBold
            color: row.symbolColor
        }
    }

    Column {
        id: texts
        x: tile.x + tile.width + 12
        width: Math.max(0, row.width - 12 - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            objectName: "episodeTitle"
            width: Math.min(implicitWidth, parent.width)
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Fonts.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: row.titleColor
            Accessible.ignored: true
        }
        Row {
            objectName: "episodeMeta"
            spacing: 8

            Text {
                objectName: "episodeDate"
                visible: text.length > 0
                text: row.dateText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 11
                color: Theme.subduedInk
                Accessible.ignored: true
            }
            Text {
                objectName: "episodeDuration"
                visible: text.length > 0
                text: row.durationText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 11
                color: Theme.subduedInk
                Accessible.ignored: true
            }
        }
    }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: [dateText, durationText].filter((part) => part.length > 0).join(" ")
    Accessible.onPressAction: row.play()
}
