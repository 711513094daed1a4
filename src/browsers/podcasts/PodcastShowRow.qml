import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls
import Quillbrassa.Browsers

// One podcast show: the artwork, the title over author and genre and the chevron make one button that opens the
// show's episodes; beside it the subscribe button.
Item {
    id: row

    required property int index
    required property string title
    required property string subtitle
    required property url artworkURL
    required property string fallbackGlyph
    required property bool subscribed
    required property string subscribeGlyph
    required property string subscribeToolTip

    signal open()
    signal toggleSubscription()

    readonly property bool hover: hoverHandler.hovered
    readonly property real padding: 12
    readonly property real textLeft: padding + 40 + 12
    readonly property real mainRight: subscribeButton.x - 12

    implicitWidth: 600
    implicitHeight: 56

    HoverHandler {
        id: hoverHandler
    }
    RowCard {
        anchors.fill: parent
        z: -1
        hover: row.hover
    }

    // The open button: everything left of the subscribe button.
    Item {
        objectName: "showOpenArea"
        x: row.padding
        y: 8
        width: row.mainRight - x
        height: row.height - 16

        TapHandler {
            onTapped: row.open()
        }
    }

    StationLogoThumbnail {
        objectName: "showThumbnail"
        x: row.padding
        anchors.verticalCenter: parent.verticalCenter
        size: 40
        url: row.artworkURL
        fallbackGlyph: row.fallbackGlyph
    }

    Column {
        x: row.textLeft
        width: Math.max(0, chevron.x - 12 - 8 - 12 - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            objectName: "showTitle"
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
        // Empty, it keeps its line.
        Text {
            objectName: "showSubtitle"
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

    Symbol {
        id: chevron
        x: row.mainRight - width
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 11
        font.weight: Font.DemiBold
        color: Theme.subduedInk
    }

    IconButton {
        id: subscribeButton
        objectName: "showSubscribe"
        x: row.width - row.padding - width
        anchors.verticalCenter: parent.verticalCenter
        frameSize: 28
        symbol: row.subscribeGlyph
        symbolSize: 14
        textWeight: Font.Medium
        ink: row.subscribed ? Theme.accent : Theme.subduedInk
        helpText: row.subscribeToolTip
        onClicked: row.toggleSubscription()
    }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: row.open()
}
