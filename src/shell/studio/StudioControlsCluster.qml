import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Studio

// The studio's five buttons in the transport bar: record the stream, reveal the last recording, the EQ and the
// ambience popovers, and the visualizer switch. The two popover flags and the visualizer switch live in
// `mainView`; the buttons flip them.
RowLayout {
    id: cluster

    // Holds `showingEQPopover`, `showingAmbiencePopover` and `showVisualizer`.
    property Item mainView

    spacing: 5

    StudioClusterModel {
        id: clusterModel
        store: Store
        english: Language.english
        showVisualizer: cluster.mainView ? cluster.mainView.showVisualizer : false
    }

    PlainButton {
        id: record
        objectName: "recordButton"
        readonly property bool lit: clusterModel.recording

        enabled: clusterModel.recordEnabled
        text: clusterModel.recordText
        helpText: clusterModel.recordHelp
        fixedHeight: 26
        horizontalPadding: 7
        verticalPadding: 0
        radius: 7
        ink: lit ? "white" : Theme.secondaryInk
        fill: lit ? Qt.rgba(0.86, 0.14, 0.2, 1) : Qt.rgba(Theme.canvasBackground.r, Theme.canvasBackground.g,
                                                          Theme.canvasBackground.b, 0.6)
        stroke: lit ? "#F44336" : Theme.edge
        strokeWidth: 1
        onClicked: Store.toggleRecording()

        contentItem: Item {
            implicitWidth: recordRow.implicitWidth
            implicitHeight: recordRow.implicitHeight

            Row {
                id: recordRow
                anchors.centerIn: parent
                spacing: 4

                Rectangle {
                    objectName: "recordDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: record.lit ? "white" : Qt.rgba(0.94, 0.2, 0.24, 1)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: record.text
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    color: record.ink
                }
            }
        }
    }

    PlainButton {
        objectName: "revealButton"
        visible: clusterModel.revealShown
        fixedWidth: 24
        fixedHeight: 26
        horizontalPadding: 0
        verticalPadding: 0
        radius: 7
        symbol: "folder.fill"
        symbolSize: 11
        ink: Theme.accent
        fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
        helpText: clusterModel.revealHelp
        onClicked: Store.recorder.revealRecordingsInFinder()
    }

    PlainButton {
        id: eq
        objectName: "eqButton"
        readonly property bool lit: clusterModel.eqLit

        symbol: "slider.vertical.3"
        symbolSize: 10.5
        symbolRotation: 90
        text: "EQ"
        textSize: 10
        textWeight: Font.Bold
        monospaced: true
        spacing: 3
        fixedHeight: 26
        horizontalPadding: 7
        verticalPadding: 0
        radius: 7
        ink: lit ? Theme.accentButtonInk : Theme.secondaryInk
        fill: lit ? Theme.accent : Qt.rgba(Theme.canvasBackground.r, Theme.canvasBackground.g,
                                           Theme.canvasBackground.b, 0.6)
        stroke: Theme.edge
        strokeWidth: lit ? 0 : 1
        helpText: clusterModel.eqHelp
        onClicked: cluster.mainView.showingEQPopover = !cluster.mainView.showingEQPopover

        Popover {
            objectName: "eqPopover"
            visible: cluster.mainView.showingEQPopover
            onClosed: cluster.mainView.showingEQPopover = false
            content: Component {
                EQPopover {}
            }
        }
    }

    PlainButton {
        id: ambience
        objectName: "ambienceButton"
        readonly property bool lit: clusterModel.ambienceLit

        symbol: "cloud.rain.fill"
        symbolSize: 10.5
        text: clusterModel.ambienceCount
        textSize: 9.5
        textWeight: Font.Bold
        monospaced: true
        spacing: 3
        fixedHeight: 26
        horizontalPadding: 7
        verticalPadding: 0
        radius: 7
        ink: lit ? Theme.accentButtonInk : Theme.secondaryInk
        fill: lit ? Theme.secondaryAccent : Qt.rgba(Theme.canvasBackground.r, Theme.canvasBackground.g,
                                                    Theme.canvasBackground.b, 0.6)
        stroke: Theme.edge
        strokeWidth: lit ? 0 : 1
        helpText: clusterModel.ambienceHelp
        // The count is a figure, not the button's name.
        Accessible.name: helpText
        Accessible.description: ""
        onClicked: cluster.mainView.showingAmbiencePopover = !cluster.mainView.showingAmbiencePopover

        Popover {
            objectName: "ambiencePopover"
            visible: cluster.mainView.showingAmbiencePopover
            onClosed: cluster.mainView.showingAmbiencePopover = false
            content: Component {
                AmbiencePopover {}
            }
        }
    }

    PlainButton {
        objectName: "visualizerButton"
        readonly property bool lit: clusterModel.visualizerLit

        fixedWidth: 26
        fixedHeight: 26
        horizontalPadding: 0
        verticalPadding: 0
        radius: 7
        symbol: "waveform"
        symbolSize: 11
        ink: lit ? Theme.accent : Theme.subduedInk
        fill: lit ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                  : Qt.rgba(Theme.canvasBackground.r, Theme.canvasBackground.g, Theme.canvasBackground.b, 0.6)
        stroke: lit ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4) : Theme.edge
        strokeWidth: 1
        helpText: clusterModel.visualizerHelp
        // The main view runs the slot's 0.18 s ease-in-out on every change of the switch.
        onClicked: cluster.mainView.showVisualizer = !cluster.mainView.showVisualizer
    }
}
