import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Shell

// The header row: the product badge and the window's global controls. It keeps no state: every control reads the
// store or the main view's flags and writes back to where they live.
Item {
    id: header

    required property Item mainView
    // While the full row does not fit, the theme chips show their symbol only. Decided from the texts' metrics
    // (each control's full width), never from the laid-out row.
    readonly property real fullRowWidth: badge.implicitWidth + roulette.fullWidth + hifi.fullWidth + sleep.fullWidth
        + alarm.fullWidth + themeStrip.fullWidth + language.fullWidth + about.fullWidth + 8 * row.spacing
    readonly property bool compact: fullRowWidth > width
    readonly property var themeSymbols: ({
        "walnut": "sun.haze.fill",
        "neon": "sparkles",
        "kawaii": "heart.fill",
        "lofi": "record.circle.fill",
        "punk": "bolt.fill",
        "reggae": "music.note.house.fill"
    })

    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 8

        Row {
            id: badge
            objectName: "headerBadge"
            Layout.alignment: Qt.AlignVCenter
            spacing: 10

            Rectangle {
                width: 30
                height: 30
                radius: 8
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                border.width: 1
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)

                Symbol {
                    anchors.centerIn: parent
                    name: "radio"
                    size: 15
                    color: Theme.accent
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1

                Text {
                    text: "QUILLBRASSA"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    font.letterSpacing: 2.4
                    color: Theme.primaryInk
                }
                Text {
                    text: "VELLANBROOK LABS"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.6
                    color: Theme.subduedInk
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }

        PlainButton {
            id: roulette
            objectName: "rouletteButton"
            readonly property bool lit: Store.rouletteScanning
            symbol: "dice.fill"
            text: Language.english ? "Surprise!" : "Overrask!"
            helpText: Language.english ? "Radio Roulette — tune into a random station worldwide!"
                                       : "Radio Roulette — tilfeldig kanal fra hele verden!"
            horizontalPadding: 9
            ink: lit ? Theme.accentButtonInk : Theme.accent
            fill: lit ? Theme.accent : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
            stroke: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
            strokeWidth: 1
            radius: 8
            // A running scan shows as a lit button that does not react.
            enabled: !Store.rouletteScanning
            dimsWhenDisabled: false
            onClicked: Store.spinRadioRoulette()
        }

        PlainButton {
            id: hifi
            objectName: "hifiButton"
            readonly property bool lit: header.mainView.showHiFiBar || Store.hifiFilter.isActive
            symbol: "hifispeaker.fill"
            text: "Hi-Fi"
            helpText: "Hi-Fi Mode — filtrer på FLAC, AAC, MP3, Ogg og bitrate"
            horizontalPadding: 8
            ink: lit ? Theme.accentButtonInk : Theme.secondaryInk
            fill: lit ? Theme.accent : Theme.panel
            stroke: Theme.edge
            strokeWidth: lit ? 0 : 1
            radius: 8
            onClicked: header.mainView.showHiFiBar = !header.mainView.showHiFiBar
        }

        PlainButton {
            id: sleep
            objectName: "sleepButton"
            readonly property bool lit: StoreCompanion.sleepRunning
            symbol: "moon.zzz.fill"
            text: StoreCompanion.sleepFormatted
            monospaced: true
            helpText: "Sleep timer"
            spacing: 5
            horizontalPadding: 9
            ink: lit ? Theme.accent : Theme.secondaryInk
            fill: lit ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14) : Theme.panel
            stroke: Theme.edge
            strokeWidth: 1
            radius: 8
            onClicked: header.mainView.showingSleepPopover = !header.mainView.showingSleepPopover

            Popover {
                objectName: "sleepPopover"
                visible: header.mainView.showingSleepPopover
                onClosed: header.mainView.showingSleepPopover = false
                content: Component {
                    SleepTimerPopover {
                        options: [15, 30, 45, 60, 90]
                    }
                }
            }
        }

        PlainButton {
            id: alarm
            objectName: "alarmButton"
            readonly property bool lit: Store.alarm.enabled
            symbol: "alarm.fill"
            text: lit ? Store.alarm.timeText : ""
            monospaced: true
            helpText: "Radiovekkerklokke"
            spacing: 5
            horizontalPadding: 9
            ink: lit ? Theme.accent : Theme.secondaryInk
            fill: lit ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14) : Theme.panel
            stroke: Theme.edge
            strokeWidth: 1
            radius: 8
            onClicked: header.mainView.showingAlarmPopover = !header.mainView.showingAlarmPopover

            Popover {
                objectName: "alarmPopover"
                visible: header.mainView.showingAlarmPopover
                onClosed: header.mainView.showingAlarmPopover = false
                content: Component {
                    AlarmPopover {}
                }
            }
        }

        Rectangle {
            id: themeStrip
            objectName: "themeStrip"
            readonly property real fullWidth: {
                let sum = 6 + 2 * (chips.count - 1)
                for (let i = 0; i < chips.count; ++i) {
                    const chip = chips.itemAt(i)
                    if (chip)
                        sum += chip.fullWidth
                }
                return sum
            }
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: chipRow.implicitWidth + 6
            implicitHeight: chipRow.implicitHeight + 6
            radius: 9
            color: Theme.panel
            border.width: 1
            border.color: Theme.edge

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 2

                Repeater {
                    id: chips
                    model: Theme.choices

                    delegate: Chip {
                        required property var modelData
                        objectName: "themeChip_" + modelData.raw
                        symbol: header.themeSymbols[modelData.raw]
                        text: modelData.name
                        selected: Theme.name === modelData.raw
                        compact: header.compact
                        onClicked: Preferences.themeRaw = modelData.raw
                    }
                }
            }
        }

        PlainButton {
            id: language
            objectName: "languageButton"
            text: Language.english ? "EN" : "NO"
            helpText: Language.english ? "Switch language to Norwegian" : "Bytt språk til engelsk"
            monospaced: true
            textSize: 10.5
            textWeight: Font.Bold
            ink: Theme.accent
            horizontalPadding: 7
            verticalPadding: 0
            fixedHeight: 28
            fill: Theme.panel
            stroke: Theme.edge
            strokeWidth: 1
            radius: 8
            onClicked: Preferences.languageRaw = Language.english ? "no" : "en"
        }

        IconButton {
            id: about
            objectName: "aboutButton"
            symbol: "info.circle"
            symbolSize: 12
            frameSize: 28
            helpText: Language.english ? "About Quillbrassa" : "Om Quillbrassa"
            ink: Theme.secondaryInk
            fill: Theme.panel
            stroke: Theme.edge
            strokeWidth: 1
            radius: 8
            onClicked: header.mainView.showingAboutSheet = true
        }
    }
}
