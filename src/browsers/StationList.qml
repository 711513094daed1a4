import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Browsers

// One station list of the browser (saved, Oi!, Dub! or the directory results) over its model: the Oi! and Dub!
// header card or the directory's status line above the rows, the list's empty text, and the rows' clicks handed to
// the model's actions.
BrowserList {
    id: list

    property alias source: stations.source
    // The directory list shows its search hint (the Search tab).
    property alias searchHint: stations.searchHint
    readonly property StationListModel stationModel: stations

    // The Oi! and Dub! header's button has asked for more stations like these; the search is under way.
    signal moreStationsShown(string query)

    model: StationListModel {
        id: stations
        objectName: "stationListModel"
        store: Store
        english: Language.english
        theme: Theme.name
    }
    emptyText: stations.emptyText
    emptyTextSize: stations.source === StationListModel.Saved ? 13 : 12.5
    headerContent: {
        switch (stations.source) {
        case StationListModel.Oi:
        case StationListModel.Dub:
            return presetHeader
        case StationListModel.Directory:
            return statusLine
        default:
            return null
        }
    }
    onActivated: (index) => stations.activate(index)

    delegate: StationRow {
        onPlay: stations.activate(index)
        onToggleFavorite: stations.toggleFavorite(index)
        onSaveOrRemove: stations.saveOrRemove(index)
    }

    Component {
        id: presetHeader
        PresetHeaderCard {
            flag: stations.headerFlag
            title: stations.headerTitle
            subtitle: stations.headerSubtitle
            buttonText: stations.moreStationsText
            onMoreStations: {
                const query = stations.moreStationsQuery
                stations.searchMoreStations()
                list.moreStationsShown(query)
            }
        }
    }

    Component {
        id: statusLine
        DirectoryStatusLine {
            status: stations.status
            text: stations.statusText
        }
    }
}
