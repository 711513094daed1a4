import QtQuick
import QtQuick.Layouts
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Browsers

// The station browser under the transport bar: the ten tab chips with the tab's buttons beside them, the Hi-Fi
// filter bar while it is switched on, the search controls on the Search tab, and the active tab's content. The
// tab, the sheet, the bar and the search focus live in the main view: the browser writes them there. Only the
// search text is its own.
Item {
    id: browser

    // The main view: `activeTab`, `showingAddSheet`, `showHiFiBar`, `searchFocused`, `searchFocusRequested()`.
    required property Item mainView
    property string searchText
    readonly property var quickFilters: BrowserTab.quickFilters
    readonly property var quickTopics: BrowserTab.quickTopics
    readonly property int activeTab: mainView.activeTab
    readonly property bool directoryTab: activeTab === BrowserTab.Local || activeTab === BrowserTab.Popular
        || activeTab === BrowserTab.Explore

    // Every tap of the Oi! or Dub! chip, also on the tab already shown.
    signal oiTap()
    signal dubTap()

    // The content tabs' views live in modules that import this one, so they come by address, not by type.
    property Component conciergeView: Qt.createComponent("qrc:/Quillbrassa/Concierge/ConciergeView.qml")
    property Component discoveryView: Qt.createComponent("qrc:/Quillbrassa/Discovery/DiscoveryView.qml")
    property Component podcastsView: Qt.createComponent("qrc:/Quillbrassa/Podcasts/PodcastsView.qml")

    function tapTab(tab) {
        if (tab === BrowserTab.Oi)
            oiTap()
        else if (tab === BrowserTab.Dub)
            dubTap()
        mainView.activeTab = tab
        if (tab === BrowserTab.Local)
            Store.loadLocal()
        else if (tab === BrowserTab.Popular)
            Store.loadPopular()
    }

    // 1 while the Hi-Fi bar is shown, 0 once it is gone; 0.18 s ease-in-out between, on its height and opacity.
    property real hifiProgress: mainView.showHiFiBar ? 1 : 0
    Behavior on hifiProgress {
        NumberAnimation {
            duration: 180
            easing.type: Easing.InOutQuad
        }
    }

    readonly property real spacing: 11

    RowLayout {
        id: headerRow
        objectName: "browserHeaderRow"
        width: parent.width
        spacing: 6

        ChipStrip {
            id: tabStrip
            objectName: "tabStrip"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            spacing: 6

            Repeater {
                model: BrowserTab.chips
                delegate: PlainButton {
                    id: chip
                    required property var modelData
                    readonly property bool active: browser.activeTab === modelData.tab
                    readonly property bool accented: modelData.accented
                    objectName: "tabChip_" + modelData.tab
                    // Whole pixels, so each chip's stroke lands on the pixel grid.
                    width: Math.ceil(implicitWidth)
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    symbol: modelData.icon
                    symbolSize: modelData.iconSize
                    text: BrowserTab.title(modelData.tab, Language.english)
                    textSize: 11.5
                    textWeight: active || accented ? Font.Bold : Font.Medium
                    ink: active ? Theme.accentButtonInk : (accented ? Theme.secondaryAccent : Theme.secondaryInk)
                    fill: active ? Theme.accent
                        : (accented ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14) : Theme.panel)
                    stroke: accented ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.55) : Theme.edge
                    strokeWidth: active ? 0 : 1
                    radius: 8
                    horizontalPadding: 10
                    verticalPadding: 6
                    onClicked: browser.tapTab(modelData.tab)
                }
            }
        }

        PlainButton {
            objectName: "statusButton"
            visible: browser.activeTab === BrowserTab.Saved
            symbol: "heart.text.square"
            symbolSize: 11.5
            busy: Store.checkingHealth
            enabled: !Store.checkingHealth
            text: "Status"
            textSize: 11.5
            textWeight: Font.Medium
            ink: Theme.secondaryInk
            fill: Theme.panel
            stroke: Theme.edge
            strokeWidth: 1
            radius: 8
            horizontalPadding: 9
            verticalPadding: 6
            helpText: "Sjekk oppetid og tilkoblingshastighet for lagrede kanaler"
            onClicked: Store.checkAllStationHealth()
        }

        PlainButton {
            objectName: "clearHistoryButton"
            visible: browser.activeTab === BrowserTab.History && StoreCompanion.hasHistory
            symbol: "trash"
            symbolSize: 11.5
            text: Language.english ? "Clear" : "Tøm"
            textSize: 11.5
            textWeight: Font.Medium
            spacing: 5
            ink: Theme.secondaryInk
            fill: Theme.panel
            stroke: Theme.edge
            strokeWidth: 1
            radius: 8
            horizontalPadding: 10
            verticalPadding: 6
            onClicked: Store.clearHistory()
        }

        PlainButton {
            objectName: "addStationButton"
            visible: !(browser.activeTab === BrowserTab.History && StoreCompanion.hasHistory)
            symbol: "plus"
            symbolSize: 11.5
            text: Language.english ? "Add" : "Legg til"
            textSize: 11.5
            textWeight: Font.DemiBold
            ink: Theme.accent
            fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
            stroke: Theme.edge
            strokeWidth: 1
            radius: 8
            horizontalPadding: 10
            verticalPadding: 6
            onClicked: browser.mainView.showingAddSheet = true
        }
    }

    Item {
        id: hifiSlot
        objectName: "hifiSlot"
        y: headerRow.height
        width: parent.width
        height: browser.hifiProgress * (browser.spacing + (hifiLoader.item ? hifiLoader.item.implicitHeight : 0))
        clip: true

        Loader {
            id: hifiLoader
            objectName: "hifiBarLoader"
            y: browser.spacing
            width: parent.width
            opacity: browser.hifiProgress
            active: browser.hifiProgress > 0
            sourceComponent: HiFiFilterBar {
                objectName: "hifiFilterBar"
                mainView: browser.mainView
            }
        }
    }

    Loader {
        id: searchLoader
        objectName: "searchControlsLoader"
        y: hifiSlot.y + hifiSlot.height + browser.spacing
        width: parent.width
        active: browser.activeTab === BrowserTab.Explore
        visible: active
        sourceComponent: SearchControls {
            objectName: "searchControls"
            mainView: browser.mainView
            frame: browser
        }
    }

    Loader {
        id: content
        objectName: "tabContent"
        y: (searchLoader.active ? searchLoader.y + searchLoader.height : hifiSlot.y + hifiSlot.height)
            + browser.spacing
        width: parent.width
        height: Math.max(0, parent.height - y)
        sourceComponent: {
            switch (browser.activeTab) {
            case BrowserTab.Saved:
                return savedList
            case BrowserTab.Oi:
                return oiList
            case BrowserTab.Dub:
                return dubList
            case BrowserTab.Concierge:
                return browser.conciergeView
            case BrowserTab.Discovery:
                return browser.discoveryView
            case BrowserTab.Podcasts:
                return browser.podcastsView
            case BrowserTab.History:
                return historyList
            default:
                return directoryList
            }
        }
    }

    Component {
        id: savedList
        StationList {
            objectName: "savedList"
            source: StationListModel.Saved
        }
    }
    Component {
        id: oiList
        StationList {
            objectName: "oiList"
            source: StationListModel.Oi
            onMoreStationsShown: (query) => browser.showSearch(query)
        }
    }
    Component {
        id: dubList
        StationList {
            objectName: "dubList"
            source: StationListModel.Dub
            onMoreStationsShown: (query) => browser.showSearch(query)
        }
    }
    // One list for Local, Popular and Search: it shows the last directory load, whichever tab started it.
    Component {
        id: directoryList
        StationList {
            objectName: "directoryList"
            source: StationListModel.Directory
            searchHint: browser.activeTab === BrowserTab.Explore
        }
    }
    Component {
        id: historyList
        HistoryList {
            objectName: "historyList"
        }
    }

    // The Oi! and Dub! cards' search is under way: the Search tab shows its word.
    function showSearch(query) {
        searchText = query
        mainView.activeTab = BrowserTab.Explore
    }
}
