import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme

// The one tool-tip style: the help text of a control, shown below it after the pointer rests on it for 600 ms.
// It never closes on Escape or a click itself (its control hides it), so it blocks no window shortcut.
T.ToolTip {
    id: tip

    delay: 600
    margins: 6
    horizontalPadding: 8
    verticalPadding: 5
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height + 4 : 0
    closePolicy: T.Popup.NoAutoClose
    implicitWidth: Math.min(contentItem.implicitWidth + leftPadding + rightPadding, 360)
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Fonts.text
        font.pixelSize: 11
        color: Theme.primaryInk
    }

    background: Rectangle {
        radius: 5
        color: Theme.hoverPanel
        border.width: 1
        border.color: Theme.edge
    }
}
