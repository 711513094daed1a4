import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// The card above the Oi! and Dub! lists: the flag, the title in black monospace and the subtitle, and the button
// that searches the directory for more stations like these.
Item {
    id: card

    property string flag
    property string title
    property string subtitle
    property string buttonText
    signal moreStations()

    implicitHeight: Math.max(texts.implicitHeight, more.implicitHeight, flagText.implicitHeight) + 18

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
        border.width: 1
        border.color: Theme.edge
    }

    Text {
        id: flagText
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        text: card.flag
        textFormat: Text.PlainText
        font.family: Fonts.text
        font.pixelSize: 18
        Accessible.ignored: true
    }

    Column {
        id: texts
        x: flagText.x + flagText.width + 10
        width: more.x - 10 - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            objectName: "presetTitle"
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Fonts.mono
            font.pixelSize: 12
            font.weight: Font.ExtraBold
            color: Theme.primaryInk
        }
        Text {
            objectName: "presetSubtitle"
            width: parent.width
            text: card.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Fonts.text
            font.pixelSize: 11
            color: Theme.secondaryInk
        }
    }

    PlainButton {
        id: more
        objectName: "moreStationsButton"
        x: card.width - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        symbol: "magnifyingglass"
        symbolSize: 11
        text: card.buttonText
        textSize: 11
        textWeight: Font.DemiBold
        ink: Theme.accentButtonInk
        fill: Theme.accent
        radius: 7
        horizontalPadding: 10
        verticalPadding: 5
        onClicked: card.moreStations()
    }
}
