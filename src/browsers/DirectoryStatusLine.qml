import QtQuick
import Quillbrassa.Browsers

// The line above the directory results: a spinner and "Henter radiokanaler …" while a load runs, else the store's
// notice, else (on the Search tab, with no results) the search hint; nothing at all otherwise.
TabStatusLine {
    id: line

    property int status: StationListModel.NoLine

    readonly property bool loading: status === StationListModel.Loading

    spinnerName: "directorySpinner"
    textName: "directoryStatusText"
    progress: loading
    topPadding: loading ? 6 : 4
    visible: status !== StationListModel.NoLine
}
