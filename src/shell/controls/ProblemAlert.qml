import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme

// The alert for a problem the store reports: "Quillbrassa", the message and one "OK", the default button. OK,
// Return and Escape report `accepted`; the owner clears the problem there (never when the sheet closes, which
// would wipe a newer problem unseen).
Sheet {
    id: alert

    property string message
    signal accepted()

    z: 10
    onCancelled: accepted()

    content: Component {
        Item {
            implicitWidth: 300
            implicitHeight: column.implicitHeight

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 8

                Item {
                    implicitHeight: 12
                }
                Text {
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.fillWidth: true
                    text: "Quillbrassa"
                    textFormat: Text.PlainText
                    font.family: Fonts.text
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: Theme.primaryInk
                }
                Text {
                    objectName: "problemMessage"
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.fillWidth: true
                    text: alert.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Fonts.text
                    font.pixelSize: 12
                    color: Theme.secondaryInk
                }
                ProminentButton {
                    objectName: "problemOkButton"
                    Layout.alignment: Qt.AlignRight
                    Layout.rightMargin: 20
                    Layout.topMargin: 6
                    Layout.bottomMargin: 16
                    text: "OK"
                    onClicked: alert.accepted()
                }
                Shortcut {
                    sequences: ["Return", "Enter"]
                    enabled: alert.opened
                    onActivated: alert.accepted()
                }
            }
        }
    }
}
