import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Controls
import Quillbrassa.Shell

// The about sheet's content: logo, name, version and maker, a description, the language switch, the tipping
// button and the maker's page. `done` asks the owner to close the sheet.
Item {
    id: about

    signal done()

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 44

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: parent.width - 44
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 60
            implicitHeight: 60
            radius: 16
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
            border.width: 1.2
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)

            Symbol {
                anchors.centerIn: parent
                name: "radio"
                size: 28
                color: Theme.accent
            }
        }

        Column {
            Layout.alignment: Qt.AlignHCenter
            spacing: 4

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Quillbrassa"
                textFormat: Text.PlainText
                font.family: Fonts.text
                font.pixelSize: 20
                font.weight: Font.Bold
                color: Theme.primaryInk
            }
            Text {
                objectName: "aboutVersion"
                anchors.horizontalCenter: parent.horizontalCenter
                text: (Language.english ? "Version" : "Versjon") + " " + About.version + " · Vellanbrook Labs"
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.secondaryInk
            }
        }

        Text {
            objectName: "aboutDescription"
            Layout.fillWidth: true
            text: Language.english
                ? "A warm, playful internet radio and podcast player made by Vellanbrook Labs. Enjoying the app? You can support further development with a coffee!"
                : "En varm og leken nettradio- og podcastspiller laget av Vellanbrook Labs. Liker du appen? Du kan støtte videre utvikling med en kopp kaffe!"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Fonts.text
            font.pixelSize: 13
            color: Theme.secondaryInk
        }

        SegmentedPicker {
            objectName: "aboutLanguagePicker"
            Layout.alignment: Qt.AlignHCenter
            label: Language.english ? "Language" : "Språk"
            segments: [{ "text": "Norsk", "value": "no" }, { "text": "English", "value": "en" }]
            value: Preferences.languageRaw
            onActivated: value => Preferences.languageRaw = value
        }

        PlainButton {
            id: tip
            objectName: "aboutTipButton"
            Layout.fillWidth: true
            readonly property color labelInk: Qt.rgba(0.12, 0.08, 0.02, 1)
            text: "Buy Me a Coffee"
            verticalPadding: 10
            fill: Qt.rgba(1, 0.87, 0, 1)
            radius: 10
            onClicked: About.openTipPage()

            contentItem: Item {
                implicitWidth: tipRow.implicitWidth
                implicitHeight: tipRow.implicitHeight

                Row {
                    id: tipRow
                    anchors.centerIn: parent
                    spacing: 8

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "☕"
                        textFormat: Text.PlainText
                        font.family: Fonts.text
                        font.pixelSize: 15
                        color: tip.labelInk
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tip.text
                        textFormat: Text.PlainText
                        font.family: Fonts.text
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        color: tip.labelInk
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 2
            spacing: 12

            PlainButton {
                objectName: "aboutLinkButton"
                text: About.makerDomain + " ↗"
                textSize: 12
                textWeight: Font.Medium
                ink: Theme.accent
                horizontalPadding: 0
                verticalPadding: 4
                onClicked: About.openMakerPage(Language.english)
            }
            Item {
                Layout.fillWidth: true
            }
            StandardButton {
                objectName: "aboutCloseButton"
                text: Language.english ? "Close" : "Lukk"
                onClicked: about.done()
            }
        }
    }
}
