import QtQuick
import Quillbrassa.Theme

// The default button of a sheet or alert: filled with the accent colour.
PlainButton {
    ink: Theme.accentButtonInk
    fill: down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
    radius: 6
    textSize: 12
    textWeight: Font.DemiBold
    horizontalPadding: 14
    verticalPadding: 5
}
