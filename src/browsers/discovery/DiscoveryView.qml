import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Browsers
import Quillbrassa.Discovery

// The Discovered tab: the saved songs, newest first, each with its service buttons and delete button, or the two
// lines explaining how to save one. The list is unbounded, so its rows are made only as they come into sight.
BrowserList {
    id: list

    objectName: "discoveryList"

    model: SavedSongListModel {
        id: songs
        objectName: "savedSongListModel"
        store: Store
        english: Language.english
    }
    headerContent: songs.count === 0 ? emptyState : null

    delegate: DiscoveredTrackRow {
        deleteToolTip: songs.deleteToolTip
        onOpenIn: (service) => songs.openIn(index, service)
        onRemove: songs.remove(index)
    }

    Component {
        id: emptyState
        Column {
            topPadding: 6
            spacing: 6

            Text {
                objectName: "emptyTitle"
                width: parent.width
                text: songs.emptyTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Fonts.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.primaryInk
            }
            Text {
                objectName: "emptyHint"
                width: parent.width
                text: songs.emptyHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Fonts.text
                font.pixelSize: 13
                color: Theme.secondaryInk
            }
        }
    }
}
