import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Store
import Quillbrassa.Controls

// Starts the sleep timer for one of `options` minutes, or stops it. Its texts are the same in both languages.
Item {
    id: popover

    property var options: []

    implicitWidth: 250
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true

            Symbol {
                name: "moon.zzz.fill"
                size: 14
                color: Theme.accent
            }
            Text {
                text: "Sleep timer"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.primaryInk
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                objectName: "sleepRemaining"
                visible: StoreCompanion.sleepRunning
                text: StoreCompanion.sleepFormatted
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.accent
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 3
            rowSpacing: 8
            columnSpacing: 8

            Repeater {
                model: popover.options

                delegate: BorderedButton {
                    required property int modelData
                    objectName: "sleepChoice_" + modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    text: modelData + " min"
                    onClicked: Store.setSleepTimer(modelData)
                }
            }
        }

        PlainButton {
            objectName: "sleepOffButton"
            visible: StoreCompanion.sleepRunning
            text: "Slå av sleep timer"
            textSize: 12
            textWeight: Font.Medium
            ink: Theme.secondaryAccent
            horizontalPadding: 0
            verticalPadding: 2
            onClicked: Store.setSleepTimer(0)
        }
    }
}
