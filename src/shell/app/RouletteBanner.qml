import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls

// The roulette's message, shown as the store gives it (plain text, wrapped), with a button that clears it.
BrassaCard {
    id: banner

    radius: 9
    fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
    implicitHeight: row.implicitHeight + 14

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 8

        Text {
            objectName: "rouletteBannerText"
            Layout.fillWidth: true
            text: StoreCompanion.rouletteBanner
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Fonts.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.primaryInk
        }
        PlainButton {
            objectName: "rouletteBannerClose"
            symbol: "xmark.circle.fill"
            symbolSize: 14
            ink: Theme.subduedInk
            horizontalPadding: 0
            verticalPadding: 0
            onClicked: StoreCompanion.clearRouletteBanner()
            Accessible.name: Language.english ? "Close" : "Lukk"
        }
    }
}
