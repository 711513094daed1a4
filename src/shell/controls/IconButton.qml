import QtQuick
import Quillbrassa.Theme

// A symbol in a fixed square frame with a help text, which is also its accessible name.
PlainButton {
    property real frameSize: 28

    fixedWidth: frameSize
    fixedHeight: frameSize
    horizontalPadding: 0
    verticalPadding: 0
    symbolSize: 13
    ink: Theme.secondaryInk
}
