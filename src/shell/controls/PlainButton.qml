import QtQuick
import QtQml.Models
import QtQuick.Templates as T
import Quillbrassa.Theme

// A button that draws only its label: an optional symbol and an optional text, on a rounded background whose
// look the user sets. Every button of the views is one of these (or a control made from it), so each has an
// accessible name (its text, else its help text), a press action for screen readers, the shared tool-tip, and
// takes the keyboard focus from Tab only (a click never pulls focus out of a text field). Return or Enter clicks
// a focused button; Space stays the window's play/pause. While `busy`, a spinner stands in for the symbol.
T.AbstractButton {
    id: control

    property string symbol
    property real symbolSize: 11
    // Turns the glyph (a stand-in glyph drawn on its side, for one).
    property real symbolRotation: 0
    property real textSize: 11
    property int textWeight: Font.DemiBold
    property bool monospaced: false
    property color ink: Theme.primaryInk
    property color symbolInk: ink
    property color fill: "transparent"
    property color stroke: "transparent"
    property real strokeWidth: 0
    property real radius: 0
    property string helpText
    property bool showsText: text.length > 0
    property real fixedWidth: 0
    property real fixedHeight: 0
    property bool dimsWhenDisabled: true
    property bool busy: false
    // The width with the text shown, whether it is shown or not, from the text's metrics alone.
    readonly property real fullWidth: fixedWidth > 0 ? fixedWidth
        : leftPadding + rightPadding + (symbol !== "" || busy ? lead.implicitWidth : 0)
          + (text.length > 0 ? label.implicitWidth + (symbol !== "" || busy ? spacing : 0) : 0)

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    horizontalPadding: 8
    verticalPadding: 6
    spacing: 4
    implicitWidth: fixedWidth > 0 ? fixedWidth : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: fixedHeight > 0 ? fixedHeight : implicitContentHeight + topPadding + bottomPadding
    opacity: enabled || !dimsWhenDisabled ? 1 : 0.45

    font.family: monospaced ? Fonts.mono : Fonts.text
    font.pixelSize: Math.round(textSize)
    font.weight: textWeight

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: lead.visible && label.visible ? control.spacing : 0

            Item {
                id: lead
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: control.busy ? spinner.implicitWidth : glyph.implicitWidth
                implicitHeight: control.busy ? spinner.implicitHeight : glyph.implicitHeight
                width: implicitWidth
                height: implicitHeight
                visible: control.symbol !== "" || control.busy

                Symbol {
                    id: glyph
                    anchors.centerIn: parent
                    name: control.symbol
                    size: control.symbolSize
                    color: control.symbolInk
                    rotation: control.symbolRotation
                    visible: !control.busy
                }
                Loader {
                    id: spinner
                    anchors.centerIn: parent
                    active: control.busy
                    sourceComponent: Spinner {
                        size: Math.round(control.symbolSize)
                        ink: control.symbolInk
                    }
                }
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.ink
                visible: control.showsText && control.text.length > 0
            }
        }
    }

    background: Rectangle {
        radius: control.radius
        color: control.fill
        border.width: control.strokeWidth
        border.color: control.stroke
    }

    // Keyboard focus shows as a thin ring in the accent colour.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: control.radius + 2
        color: "transparent"
        border.width: 1
        border.color: Theme.accent
        visible: control.visualFocus
    }

    Keys.onReturnPressed: if (control.enabled) control.clicked()
    Keys.onEnterPressed: if (control.enabled) control.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: text.length > 0 ? text : helpText
    Accessible.description: text.length > 0 ? helpText : ""
    Accessible.onPressAction: if (control.enabled) control.clicked()

    Instantiator {
        active: control.hovered && !control.pressed && control.helpText.length > 0
        delegate: HelpTip {
            objectName: "helpTip"
            parent: control
            text: control.helpText
            visible: true
        }
    }
}
