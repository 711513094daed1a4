import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Studio

// The ambience mixer's panel: mute, four presets, a level per channel and the master level. The sliders write to
// the mixer while they are dragged, and only then.
Item {
    id: popover

    readonly property var mixer: Store.ambience

    implicitWidth: 330
    implicitHeight: column.implicitHeight + 32

    AmbiencePopoverModel {
        id: mixerModel
        mixer: popover.mixer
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
                name: "cloud.rain.fill"
                size: 13
                color: Theme.primaryInk
            }
            Text {
                objectName: "ambienceTitle"
                Layout.fillWidth: true
                text: Language.english ? "Ambience Mixer" : "Ambience-mikser"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Theme.primaryInk
            }
            PlainButton {
                objectName: "ambienceMuteButton"
                text: mixerModel.muteText
                textSize: 11
                textWeight: Font.DemiBold
                horizontalPadding: 0
                verticalPadding: 0
                ink: mixerModel.muteAccented ? Theme.accent : Theme.secondaryInk
                onClicked: mixerModel.toggleMute()
            }
        }

        Row {
            spacing: 6

            // Counted, not listed, so a change of language renames the buttons instead of making them anew.
            Repeater {
                model: mixerModel.presetButtons.length

                PlainButton {
                    required property int index
                    readonly property var preset: mixerModel.presetButtons[index]

                    objectName: "ambiencePreset_" + preset.key
                    text: preset.title
                    textSize: 10.5
                    textWeight: Font.DemiBold
                    horizontalPadding: 8
                    verticalPadding: 5
                    radius: 6
                    ink: Theme.primaryInk
                    fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                    onClicked: mixerModel.applyPreset(preset.key)
                }
            }
        }

        Divider {}

        Repeater {
            model: mixerModel

            RowLayout {
                id: channel
                required property int index
                required property string label
                required property string symbol
                required property real level
                required property string percentText
                required property bool lit

                Layout.fillWidth: true
                spacing: 8

                Symbol {
                    objectName: "ambienceSymbol_" + channel.index
                    Layout.preferredWidth: 18
                    name: channel.symbol
                    size: 12
                    color: channel.lit ? Theme.accent : Theme.subduedInk
                }
                Text {
                    Layout.preferredWidth: 112
                    text: channel.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Fonts.text
                    font.pixelSize: 12
                    color: Theme.primaryInk
                }
                BrassaSlider {
                    objectName: "ambienceLevel_" + channel.index
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    tint: Theme.accent
                    shownValue: channel.level
                    onMoved: mixerModel.setLevel(channel.index, value)
                    Accessible.name: channel.label
                }
                Text {
                    objectName: "ambiencePercent_" + channel.index
                    Layout.preferredWidth: 32
                    horizontalAlignment: Text.AlignRight
                    text: channel.percentText
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    color: Theme.subduedInk
                }
            }
        }

        Divider {}

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                id: masterCaption
                text: Language.english ? "Master Level" : "Master-nivå"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.secondaryInk
            }
            BrassaSlider {
                objectName: "ambienceMaster"
                Layout.fillWidth: true
                from: 0
                to: 1
                tint: Theme.secondaryAccent
                shownValue: popover.mixer.masterVolume
                onMoved: popover.mixer.masterVolume = value
                Accessible.name: masterCaption.text
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Qt.rgba(Theme.secondaryInk.r, Theme.secondaryInk.g, Theme.secondaryInk.b, 0.25)
    }
}
