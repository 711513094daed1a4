import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// A search box with its accent button beside it (the Search tab, the concierge's prompt, the podcast search):
// Return in the box and a click on the button both report `accepted`. The owner keeps the text, as with
// SearchField; `fieldName` and `buttonName` name the box and the button.
Row {
    id: bar

    property alias text: box.text
    property alias placeholder: box.placeholder
    property alias symbol: box.symbol
    property alias symbolInk: box.symbolInk
    property alias buttonText: button.text
    property alias buttonEnabled: button.enabled
    property string fieldName
    property string buttonName
    readonly property alias field: box.field
    signal edited(string text)
    signal accepted()

    spacing: 8

    SearchField {
        id: box
        objectName: bar.fieldName
        width: bar.width - button.width - bar.spacing
        anchors.verticalCenter: parent.verticalCenter
        onEdited: (text) => bar.edited(text)
        onAccepted: bar.accepted()
    }
    PlainButton {
        id: button
        objectName: bar.buttonName
        anchors.verticalCenter: parent.verticalCenter
        textSize: 12.5
        textWeight: Font.DemiBold
        ink: Theme.accentButtonInk
        fill: Theme.accent
        radius: 9
        horizontalPadding: 15
        verticalPadding: 8
        onClicked: bar.accepted()
    }
}
