import QtQuick
import Quillbrassa.Theme

// A selectable chip: symbol and name, filled with the accent colour while selected. Compact, it shows the symbol
// alone and its name as the tool-tip; the accessible name is always the name.
PlainButton {
    id: chip

    property bool selected: false
    property bool compact: false

    showsText: !compact
    helpText: compact ? text : ""
    ink: selected ? Theme.accentButtonInk : Theme.secondaryInk
    fill: selected ? Theme.accent : "transparent"
    radius: 6
    symbolSize: 9.5
    textSize: 10.5
    textWeight: selected ? Font.DemiBold : Font.Medium
    horizontalPadding: 6.5
    verticalPadding: 5
    spacing: 3

    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: ""
}
