import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls
import Quillbrassa.Browsers

// The line above the directory results: a spinner and "Henter radiokanaler …" while a load runs, else the store's
// notice, else (on the Search tab, with no results) the search hint; nothing at all otherwise.
Item {
    id: line

    property int status: StationListModel.NoLine
    property string text

    readonly property bool loading: status === StationListModel.Loading

    visible: status !== StationListModel.NoLine
    implicitHeight: visible ? label.implicitHeight + label.y : 0

    Spinner {
        objectName: "directorySpinner"
        anchors.verticalCenter: label.verticalCenter
        size: 16
        visible: line.loading
        running: line.loading
    }
    Text {
        id: label
        objectName: "directoryStatusText"
        x: line.loading ? 16 + 10 : 0
        y: line.loading ? 6 : 4
        width: line.width - x
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Fonts.text
        font.pixelSize: 13
        color: Theme.secondaryInk
    }
}
