import QtQuick
import Quillbrassa.Store
import Quillbrassa.Browsers

// The play history, newest first and never filtered; a row replays its entry.
BrowserList {
    id: list

    readonly property HistoryListModel historyModel: entries

    model: HistoryListModel {
        id: entries
        objectName: "historyListModel"
        store: Store
    }
    emptyText: entries.emptyText
    onActivated: (index) => entries.play(index)

    delegate: HistoryRow {
        onPlay: entries.play(index)
    }
}
