import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme
import Quillbrassa.Controls

// A pop-up menu of choices (a ComboBox in the theme's colours). It shows the choice at `currentIndex`, which the
// owner binds to where the value lives, and reports the listener's pick in `activated`; −1 shows no choice.
// The list opens in the popover frame.
T.ComboBox {
    id: control

    // What a screen reader calls the picker: its label.
    property string accessibleName

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 9
    rightPadding: 9 + indicator.width + spacing
    topPadding: 5
    bottomPadding: 5
    spacing: 6
    implicitWidth: 160
    implicitHeight: Math.max(26, contentItem.implicitHeight + topPadding + bottomPadding)

    font.family: Fonts.text
    font.pixelSize: 12

    delegate: T.ItemDelegate {
        id: row

        required property var modelData
        required property int index

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 26
        leftPadding: 9
        rightPadding: 9
        hoverEnabled: true
        highlighted: control.highlightedIndex === index
        text: control.textRole ? modelData[control.textRole] : modelData

        contentItem: Text {
            text: row.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: control.font
            color: row.highlighted ? Theme.accentButtonInk : Theme.primaryInk
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: row.highlighted ? Theme.accent : "transparent"
        }
    }

    indicator: Symbol {
        x: control.width - width - 8
        y: (control.height - height) / 2
        name: "chevron.up.chevron.down"
        size: 14
        color: Theme.secondaryInk
    }

    contentItem: Text {
        text: control.currentIndex >= 0 ? control.displayText : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: control.font
        color: Theme.primaryInk
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 6
        color: control.down ? Theme.panel : Theme.hoverPanel
        border.width: 1
        border.color: control.visualFocus ? Theme.accent : Theme.edge
    }

    popup: T.Popup {
        y: control.height + 4
        width: Math.max(control.width, 180)
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        margins: 8
        padding: 4

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }

        background: Item {
            SoftShadow {
                anchors.fill: parent
                radius: 8
                blur: 14
                offsetY: 5
                color: "#66000000"
                hollow: true
            }
            BrassaCard {
                anchors.fill: parent
                radius: 8
            }
        }
    }

    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName.length > 0 ? accessibleName : displayText
    Accessible.description: currentIndex >= 0 ? displayText : ""
    Accessible.onPressAction: if (control.enabled) control.popup.open()
}
