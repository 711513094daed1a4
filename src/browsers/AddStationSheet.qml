import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Browsers

// The add-station sheet's content: the four labelled inputs, the message of a failed check, "Avbryt" and "Lagre
// kanal". Made afresh for every opening (its form starts empty) with the focus in "Kanalnavn"; Return or Enter
// anywhere saves. `done` asks the owner to close the sheet, after a save or on "Avbryt"; Escape is the sheet's.
Rectangle {
    id: sheet

    signal done()

    function save() {
        if (form.save())
            done()
    }

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 44
    radius: 10
    color: Theme.panel
    border.width: 1
    border.color: Theme.edge

    AddStationForm {
        id: form
        store: Store
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: parent.width - 44
        spacing: 15

        Text {
            text: "Legg til nettradiokanal"
            textFormat: Text.PlainText
            font.family: Fonts.text
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.primaryInk
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10

            Repeater {
                model: form.inputs
                delegate: ColumnLayout {
                    id: input
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 4

                    Text {
                        text: input.modelData.label
                        textFormat: Text.PlainText
                        font.family: Fonts.text
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.secondaryInk
                        Accessible.ignored: true
                    }
                    RoundedTextField {
                        objectName: "addStationInput_" + input.modelData.input
                        Layout.fillWidth: true
                        accessibleName: input.modelData.label
                        placeholderText: input.modelData.placeholder
                        text: form[input.modelData.input]
                        onTextEdited: form[input.modelData.input] = text
                        Component.onCompleted: if (input.index === 0) forceActiveFocus()
                    }
                }
            }
        }

        Text {
            objectName: "addStationError"
            Layout.fillWidth: true
            visible: form.error.length > 0
            text: form.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Fonts.text
            font.pixelSize: 12
            color: Theme.secondaryAccent
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item {
                Layout.fillWidth: true
            }
            StandardButton {
                objectName: "addStationCancel"
                text: "Avbryt"
                onClicked: sheet.done()
            }
            ProminentButton {
                objectName: "addStationSave"
                text: "Lagre kanal"
                onClicked: sheet.save()
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: sheet.save()
    }
}
