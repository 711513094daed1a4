import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Controls

// A search box on a card: a symbol, a borderless text field and, while there is text, a button that empties it.
// Return reports `accepted`. The owner keeps the text: it binds `text` and writes back what `edited` reports.
Item {
    id: box

    property string text
    property string placeholder
    property string symbol: "magnifyingglass"
    property color symbolInk: Theme.subduedInk
    readonly property alias field: input
    signal edited(string text)
    signal accepted()

    implicitHeight: Math.max(input.implicitHeight, 18) + 16
    implicitWidth: 240

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Theme.panel
        border.width: 1
        border.color: Theme.edge
    }

    Symbol {
        id: glyph
        x: 11
        anchors.verticalCenter: parent.verticalCenter
        name: box.symbol
        size: 13
        color: box.symbolInk
    }

    RoundedTextField {
        id: input
        objectName: "searchInput"
        x: glyph.x + glyph.width + 8
        width: (clear.visible ? clear.x - 8 : box.width - 11) - x
        anchors.verticalCenter: parent.verticalCenter
        // Each side by name: the field's own top and bottom padding would outrank a plain `padding`.
        topPadding: 0
        bottomPadding: 0
        leftPadding: 0
        rightPadding: 0
        implicitHeight: contentHeight
        background: null
        text: box.text
        placeholderText: box.placeholder
        onTextEdited: box.edited(text)
        onAccepted: box.accepted()
    }

    PlainButton {
        id: clear
        objectName: "searchClearButton"
        x: box.width - 11 - width
        anchors.verticalCenter: parent.verticalCenter
        visible: box.text.length > 0
        focusPolicy: Qt.NoFocus
        symbol: "xmark.circle.fill"
        symbolSize: 13
        ink: Theme.subduedInk
        horizontalPadding: 0
        verticalPadding: 0
        onClicked: box.edited("")
        Accessible.name: Language.english ? "Clear" : "Tøm"
    }
}
