import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Studio
import Quillbrassa.Transport

// The player strip: back, play and forward, the artwork and the two title lines, the heart, the level meter, the
// studio controls and the volume, and while an episode is current its scrubber. It shows the store and calls its
// commands; the remembered volume and the studio's flags live in `mainView`.
BrassaCard {
    id: bar

    // Holds `lastVolume` and the studio controls' flags.
    property Item mainView

    radius: 12
    implicitHeight: column.implicitHeight + 20

    // Something else redraws the window now; the level meter may move in the same frame.
    function stepMeter() {
        liveMiniVU.step()
    }

    TransportBarModel {
        id: transport
        store: Store
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 8

        RowLayout {
            objectName: "transportMainRow"
            Layout.fillWidth: true
            spacing: 12

            SkipButton {
                objectName: "backButton"
                symbol: transport.backSymbol
                helpText: transport.backHelp
                onClicked: Store.previous()
            }

            Item {
                implicitWidth: 40
                implicitHeight: 40

                SoftShadow {
                    anchors.fill: parent
                    circle: true
                    blur: 10
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.32)
                }
                PlainButton {
                    objectName: "playButton"
                    anchors.fill: parent
                    fixedWidth: 40
                    fixedHeight: 40
                    // The play triangle sits a pixel right of the centre, the pause bars on it.
                    leftPadding: 2 * transport.playSymbolOffset
                    rightPadding: 0
                    verticalPadding: 0
                    radius: 20
                    fill: Theme.accent
                    stroke: Qt.rgba(1, 1, 1, 0.28)
                    strokeWidth: 1
                    symbol: transport.playSymbol
                    symbolSize: 16
                    ink: Theme.accentButtonInk
                    helpText: transport.playHelp
                    onClicked: Store.togglePlay()
                }
            }

            SkipButton {
                objectName: "forwardButton"
                symbol: transport.forwardSymbol
                helpText: transport.forwardHelp
                onClicked: Store.next()
            }

            Item {
                objectName: "transportArtwork"
                implicitWidth: 42
                implicitHeight: 42

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                }
                RoundedImage {
                    objectName: "transportArtworkPicture"
                    anchors.fill: parent
                    radius: 8
                    source: StoreCompanion.artworkSource
                    visible: StoreCompanion.hasArtwork
                }
                Symbol {
                    objectName: "transportArtworkSymbol"
                    anchors.centerIn: parent
                    name: transport.artworkSymbol
                    size: 16
                    color: Theme.accent
                    visible: !StoreCompanion.hasArtwork
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.edge
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 2
                spacing: 2

                Text {
                    objectName: "transportTitle"
                    Layout.fillWidth: true
                    text: StoreCompanion.transportTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Fonts.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.primaryInk
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "transportSubtitle"
                    Layout.fillWidth: true
                    text: StoreCompanion.transportSubtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Fonts.mono
                    font.pixelSize: 11
                    color: StoreCompanion.transportSubtitleAccented ? Theme.accent : Theme.secondaryInk
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            PlainButton {
                objectName: "saveSongButton"
                visible: transport.saveShown
                fixedWidth: 30
                fixedHeight: 30
                horizontalPadding: 0
                verticalPadding: 0
                radius: 7
                fill: transport.saveLit ? Qt.rgba(Theme.secondaryAccent.r, Theme.secondaryAccent.g,
                                              Theme.secondaryAccent.b, 0.16) : "transparent"
                symbol: transport.saveSymbol
                symbolSize: 14
                ink: transport.saveLit ? Theme.secondaryAccent : Theme.secondaryInk
                helpText: transport.saveHelp
                onClicked: Store.toggleSaveCurrentSong()
            }

            LiveMiniVU {
                id: liveMiniVU
                objectName: "liveMiniVU"
                active: transport.meterActive
                studio: Store.studio
            }

            StudioControlsCluster {
                objectName: "studioControlsCluster"
                mainView: bar.mainView
            }

            RowLayout {
                spacing: 6

                IconButton {
                    objectName: "muteButton"
                    symbol: transport.muteSymbol
                    helpText: transport.muteHelp
                    onClicked: bar.mainView.lastVolume = transport.toggleMute(bar.mainView.lastVolume)
                }
                BrassaSlider {
                    objectName: "volumeSlider"
                    Layout.preferredWidth: 96
                    from: 0
                    to: 1
                    tint: Theme.accent
                    shownValue: Store.volume
                    onMoved: Store.volume = value
                    Accessible.name: "Volum"
                }
            }
        }

        RowLayout {
            objectName: "scrubberRow"
            Layout.fillWidth: true
            visible: transport.scrubberShown
            spacing: 10

            Text {
                objectName: "elapsedText"
                text: transport.elapsedText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.secondaryInk
            }
            BrassaSlider {
                objectName: "episodeScrubber"
                Layout.fillWidth: true
                from: 0
                to: transport.scrubberTo
                tint: Theme.accent
                shownValue: transport.scrubberValue
                // Each move seeks at once; a release adds nothing.
                onMoved: Store.seekEpisode(value)
                Accessible.name: "Posisjon"
            }
            Text {
                objectName: "durationText"
                text: transport.durationText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.secondaryInk
            }
        }
    }

    // The back and forward buttons: 32-pixel squares whose 15-second glyph has its number written inside.
    component SkipButton: IconButton {
        id: skip

        frameSize: 32
        symbolSize: 14

        Text {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 1.5
            visible: skip.symbol === "gobackward.15"
            text: "15"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: 6
            font.weight: Font.Bold
            color: skip.ink
            Accessible.ignored: true
        }
    }
}
