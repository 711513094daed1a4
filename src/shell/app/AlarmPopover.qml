import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Store
import Quillbrassa.Controls

// Sets the radio alarm. Every control shows the store's alarm and writes one key of it back, which is one
// assignment of the whole alarm (saved, and the power assertion taken or released). Norwegian in both languages.
Item {
    id: popover

    implicitWidth: 280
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
                name: "alarm.fill"
                size: 14
                color: Theme.accent
            }
            Text {
                text: "Radiovekkerklokke"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.primaryInk
            }
            Item {
                Layout.fillWidth: true
            }
            BrassaSwitch {
                objectName: "alarmSwitch"
                checked: Store.alarm.enabled
                onToggled: Store.alarm.enabled = checked
                Accessible.name: "Radiovekkerklokke"
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Text {
                text: "Tidspunkt"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 12
                color: Theme.primaryInk
            }
            TimeField {
                objectName: "alarmTimeField"
                hour: Store.alarm.hour
                minute: Store.alarm.minute
                onCommitted: (hour, minute) => {
                    Store.alarm.hour = hour
                    Store.alarm.minute = minute
                }
                Accessible.name: "Tidspunkt"
            }
            Item {
                Layout.fillWidth: true
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Text {
                text: "Kanal"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 12
                color: Theme.primaryInk
            }
            MenuPicker {
                objectName: "alarmStationPicker"
                Layout.fillWidth: true
                accessibleName: "Kanal"
                model: Store.sortedStations
                textRole: "name"
                valueRole: "streamURL"
                // Exact text: a stream address that differs only in case or blanks selects nothing.
                currentIndex: count >= 0 ? indexOfValue(Store.alarm.stationURL) : -1
                onActivated: index => Store.alarm.stationURL = valueAt(index)
            }
        }

        BrassaCheckBox {
            objectName: "alarmRepeatCheckBox"
            text: "Gjenta daglig"
            checked: Store.alarm.repeatDaily
            onToggled: Store.alarm.repeatDaily = checked
        }

        Text {
            Layout.fillWidth: true
            text: "Radioen starter med myk fade-in når klokken slår inn. Skjermen slår seg av som vanlig, mens maskinen holdes våken i bakgrunnen så vekkerklokken alltid ringer."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Fonts.text
            font.pixelSize: 11
            color: Theme.secondaryInk
        }
    }
}
