import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme

// A one-line text field with a rounded border, the placeholder shown while it is empty; the border takes the accent
// colour while the field has the focus (a field on a card of its own sets `background: null`). Screen readers
// name it by `accessibleName` (its label), else its placeholder.
T.TextField {
    id: field

    property string accessibleName

    implicitWidth: 200
    implicitHeight: Math.max(26, contentHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    font.family: Fonts.text
    font.pixelSize: 13
    color: Theme.primaryInk
    placeholderTextColor: Theme.subduedInk
    selectionColor: Theme.accent
    selectedTextColor: Theme.accentButtonInk
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true

    background: Rectangle {
        radius: 6
        color: Theme.canvasBackground
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.edge
    }

    // The template draws no placeholder of its own.
    Text {
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        visible: field.length === 0 && field.preeditText.length === 0
        text: field.placeholderText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: field.verticalAlignment
        Accessible.ignored: true
    }

    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName.length > 0 ? accessibleName : placeholderText
    Accessible.description: accessibleName.length > 0 ? placeholderText : ""
}
