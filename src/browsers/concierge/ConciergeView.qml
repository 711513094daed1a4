import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Browsers
import Quillbrassa.Concierge

// The Concierge tab: the prompt field with its ask button, the example prompts, the understood request as chips,
// the progress, notice or instruction line, and the found stations as station rows. It scrolls as one. Only the
// prompt is the tab's own; the store keeps the request's outcome, so a later visit shows it again.
BrowserList {
    id: list

    objectName: "conciergeList"

    ConciergeViewModel {
        id: concierge
        objectName: "conciergeModel"
        store: Store
        english: Language.english
    }

    model: StationListModel {
        id: stations
        objectName: "stationListModel"
        store: Store
        source: StationListModel.Concierge
        english: Language.english
        theme: Theme.name
    }
    headerContent: top
    onActivated: (index) => stations.activate(index)

    delegate: StationRow {
        onPlay: stations.activate(index)
        onSaveOrRemove: stations.saveOrRemove(index)
    }

    Component {
        id: top
        Column {
            spacing: 10

            SearchBar {
                width: parent.width
                fieldName: "promptField"
                buttonName: "askButton"
                symbol: "wand.and.stars"
                symbolInk: Theme.accent
                text: concierge.prompt
                placeholder: concierge.placeholder
                buttonText: concierge.askLabel
                buttonEnabled: concierge.askEnabled
                onEdited: (text) => concierge.prompt = text
                onAccepted: concierge.ask()
            }

            CardChipStrip {
                objectName: "exampleStrip"
                width: parent.width
                chipName: "example_"
                labels: concierge.examples.map((example) => example.label)
                textSize: 11
                onPicked: (index) => concierge.askExample(index)
            }

            // The understood request: clipped at the tab's edge, the pill it cuts elided at its end.
            Row {
                id: pills
                objectName: "parsedLine"
                width: parent.width
                visible: StoreCompanion.conciergePills.length > 0
                clip: true
                spacing: 6

                Text {
                    id: parsedLabel
                    objectName: "parsedLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: concierge.parsedLabel
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    color: Theme.subduedInk
                }
                Repeater {
                    model: StoreCompanion.conciergePills
                    delegate: Rectangle {
                        required property int index
                        required property string modelData
                        objectName: "pill_" + index
                        readonly property string text: modelData
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        width: Math.max(0, Math.min(pillText.implicitWidth + 16, pills.width - x))
                        height: pillText.implicitHeight + 6
                        visible: width > 16
                        radius: height / 2
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)

                        Text {
                            id: pillText
                            objectName: "pillText"
                            x: 8
                            width: parent.width - 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Fonts.text
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.accent
                        }
                    }
                }
            }

            TabStatusLine {
                objectName: "conciergeStatus"
                width: parent.width
                progress: concierge.status === ConciergeViewModel.Progress
                text: concierge.statusText
                visible: concierge.status !== ConciergeViewModel.NoStatus
            }
        }
    }
}
