import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Browsers

// The Hi-Fi filter bar: lossless only, the codec and minimum bitrate menus, "Hent FLAC" and, while the filter is
// active, the reset button. It keeps nothing: every control shows the store's filter and writes it back whole.
Item {
    id: bar

    // Where the Search tab is chosen ("Hent FLAC" shows the directory's FLAC stations there).
    required property Item mainView

    implicitHeight: row.implicitHeight + 16

    HiFiFilterControls {
        id: controls
        store: Store
        english: Language.english
    }

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
        border.width: 1
        border.color: Theme.edge
    }

    Row {
        id: row
        x: 12
        y: 8
        spacing: 10

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "hifispeaker.fill"
            size: 12
            color: Theme.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: controls.title
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: 10
            font.weight: Font.Bold
            color: Theme.accent
            Accessible.ignored: true
        }
        BrassaCheckBox {
            objectName: "losslessCheckBox"
            anchors.verticalCenter: parent.verticalCenter
            text: controls.losslessLabel
            checked: controls.losslessOnly
            onToggled: controls.losslessOnly = checked
        }
        LabelledMenu {
            objectName: "codecMenu"
            anchors.verticalCenter: parent.verticalCenter
            label: controls.codecLabel
            choices: controls.codecChoices
            currentIndex: controls.codecIndex
            onActivated: (index) => controls.codecIndex = index
        }
        LabelledMenu {
            objectName: "bitrateMenu"
            anchors.verticalCenter: parent.verticalCenter
            label: controls.bitrateLabel
            choices: controls.bitrateChoices
            currentIndex: controls.bitrateIndex
            onActivated: (index) => controls.bitrateIndex = index
        }
    }

    Row {
        x: bar.width - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        PlainButton {
            objectName: "fetchFlacButton"
            anchors.verticalCenter: parent.verticalCenter
            text: controls.fetchLabel
            textSize: 11
            textWeight: Font.DemiBold
            ink: Theme.accentButtonInk
            fill: Theme.accent
            radius: 6
            horizontalPadding: 9
            verticalPadding: 4
            onClicked: {
                bar.mainView.activeTab = BrowserTab.Explore
                controls.fetchLossless()
            }
        }
        PlainButton {
            objectName: "resetFilterButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: controls.active
            text: controls.resetLabel
            textSize: 11
            textWeight: Font.Normal
            ink: Theme.secondaryInk
            horizontalPadding: 0
            verticalPadding: 4
            onClicked: controls.reset()
        }
    }
}
