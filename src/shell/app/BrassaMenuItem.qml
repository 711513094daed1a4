import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Shell

// A menu row in the theme's colours with a check mark while `marked` and the action's shortcut on the right. The
// mark follows the bound state only: the item is never checkable, so a click cannot break that binding.
MenuItem {
    id: item

    property bool marked: false

    topPadding: 5
    bottomPadding: 5

    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 28
        x: 1
        width: item.width - 2
        height: item.height
        radius: 4
        color: item.down || item.highlighted ? Theme.hoverPanel : "transparent"
    }

    contentItem: RowLayout {
        spacing: 8

        Icon {
            codepoint: 0xe5ca // check
            size: 14
            color: Theme.accent
            opacity: item.marked ? 1 : 0
            Layout.preferredWidth: 16
        }
        Text {
            text: item.text
            font: item.font
            color: item.enabled ? Theme.primaryInk : Theme.subduedInk
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Text {
            rightPadding: item.subMenu ? item.arrow.width + item.spacing : 0
            text: item.action ? App.shortcutText(item.action.shortcut) : ""
            visible: text.length > 0
            font.family: item.font.family
            font.pixelSize: 12
            color: Theme.secondaryInk
        }
    }
}
