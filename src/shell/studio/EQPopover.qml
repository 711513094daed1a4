import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Studio

// The equaliser panel: the switch, the six presets, the seven bands and the analogue drive. Every control writes
// to the studio controller only when the listener moves it.
Item {
    id: popover

    readonly property var studio: Store.studio

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 32

    EQPopoverModel {
        id: eqModel
        studio: popover.studio
        english: Language.english
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true

            Symbol {
                name: "slider.vertical.3"
                size: 13
                rotation: 90
                color: Theme.primaryInk
            }
            Text {
                id: title
                objectName: "eqTitle"
                Layout.fillWidth: true
                text: Language.english ? "7-Band EQ & Filter" : "7-bånds EQ & Filter"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Theme.primaryInk
            }
            BrassaSwitch {
                objectName: "eqSwitch"
                checked: popover.studio.eqEnabled
                onToggled: popover.studio.eqEnabled = checked
                Accessible.name: title.text
            }
        }

        GridLayout {
            objectName: "eqPresetGrid"
            Layout.fillWidth: true
            columns: 3
            columnSpacing: 8
            rowSpacing: 6

            Repeater {
                model: eqModel.presets

                PlainButton {
                    required property int index
                    required property int preset
                    required property string label
                    required property bool selected

                    objectName: "eqPreset_" + index
                    Layout.fillWidth: true
                    Layout.minimumWidth: 10
                    Layout.preferredWidth: 10
                    text: label
                    textSize: 10.5
                    textWeight: selected ? Font.Bold : Font.Medium
                    horizontalPadding: 6
                    verticalPadding: 5
                    radius: 7
                    ink: selected ? Theme.accentButtonInk : Theme.secondaryInk
                    fill: selected ? Theme.accent : Theme.panel
                    stroke: Theme.edge
                    strokeWidth: selected ? 0 : 1
                    onClicked: eqModel.applyPreset(preset)

                    // A label too long for its column is cut short.
                    contentItem: Text {
                        text: parent.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: parent.font
                        color: parent.ink
                    }
                }
            }
        }

        Rectangle {
            objectName: "eqBandBlock"
            Layout.fillWidth: true
            implicitHeight: bands.implicitHeight + 12
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.2)

            Row {
                id: bands
                anchors.centerIn: parent
                spacing: 10

                Repeater {
                    model: eqModel.bands

                    Column {
                        id: band
                        required property int index
                        required property real gain
                        required property string valueText
                        required property bool valueAccented
                        required property string frequencyLabel

                        spacing: 4

                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            objectName: "eqBandValue_" + band.index
                            text: band.valueText
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: band.valueAccented ? Theme.accent : Theme.subduedInk
                        }
                        VerticalEQSlider {
                            objectName: "eqBand_" + band.index
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 28
                            height: 112
                            gain: band.gain
                            accent: Theme.accent
                            enabled: popover.studio.eqEnabled
                            onPressedAt: y => eqModel.pressBand(band.index, y, height)
                            onStepped: decibels => popover.studio.setBand(band.index, Math.round(band.gain) + decibels)
                            Accessible.name: band.frequencyLabel
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: band.frequencyLabel
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: 10
                            font.weight: Font.Medium
                            color: Theme.secondaryInk
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            Text {
                id: driveCaption
                text: Language.english ? "Analog warmth / crunch" : "Analog varme / crunch"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 11
                color: Theme.secondaryInk
            }
            BrassaSlider {
                objectName: "driveSlider"
                Layout.fillWidth: true
                from: 0
                to: 35
                tint: Theme.secondaryAccent
                enabled: popover.studio.eqEnabled
                shownValue: popover.studio.driveMix
                onMoved: eqModel.setDrive(value)
                Accessible.name: driveCaption.text
            }
            Text {
                objectName: "driveText"
                Layout.preferredWidth: 32
                horizontalAlignment: Text.AlignRight
                text: eqModel.driveText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 11
                color: Theme.subduedInk
            }
        }
    }
}
