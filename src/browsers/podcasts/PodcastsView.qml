import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Localization
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Browsers
import Quillbrassa.Podcasts

// The Podcasts tab, in one of two modes as the store has a selected show or not. The show browser: the search
// field with its button, the topic chips, the status line, the search results and the subscriptions under their
// headers, or the hint. A show's episodes: the header with Back, the show and its subscribe button, then the
// loading line, the notice or the episode rows. The search text is the tab's own and outlasts a show's visit.
BrowserList {
    id: list

    // The topic chips, as the browser offers them.
    property var quickTopics: BrowserTab.quickTopics
    readonly property bool showingEpisodes: StoreCompanion.hasSelectedPodcast

    objectName: "podcastsList"

    PodcastsViewModel {
        id: podcasts
        objectName: "podcastsModel"
        store: Store
        english: Language.english
    }
    PodcastShowListModel {
        id: results
        objectName: "searchResultsModel"
        store: Store
        source: PodcastShowListModel.SearchResults
    }
    PodcastShowListModel {
        id: subscriptions
        objectName: "subscriptionsModel"
        store: Store
        source: PodcastShowListModel.Subscriptions
    }
    PodcastEpisodeListModel {
        id: episodes
        objectName: "episodeListModel"
        store: Store
        theme: Theme.name
    }

    model: showingEpisodes && podcasts.episodeStatus === PodcastsViewModel.NoStatus ? episodes : null
    headerContent: showingEpisodes ? episodeHeader : showBrowser
    onActivated: (index) => episodes.play(index)

    delegate: PodcastEpisodeRow {
        onPlay: episodes.play(index)
    }

    component SectionHeader: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.4
        color: Theme.subduedInk
    }

    Component {
        id: showBrowser
        Column {
            id: browserColumn
            spacing: 10

            SearchBar {
                width: parent.width
                fieldName: "podcastSearchField"
                buttonName: "podcastSearchButton"
                text: podcasts.query
                placeholder: podcasts.placeholder
                buttonText: podcasts.searchLabel
                buttonEnabled: podcasts.searchEnabled
                onEdited: (text) => podcasts.query = text
                onAccepted: podcasts.search()
            }

            CardChipStrip {
                objectName: "topicStrip"
                width: parent.width
                chipName: "topic_"
                labels: list.quickTopics
                textSize: 11.5
                onPicked: (index) => podcasts.searchTopic(list.quickTopics[index])
            }

            TabStatusLine {
                objectName: "podcastStatus"
                width: parent.width
                progress: podcasts.status === PodcastsViewModel.Progress
                text: podcasts.statusText
                visible: podcasts.status !== PodcastsViewModel.NoStatus
            }

            SectionHeader {
                objectName: "searchResultsHeader"
                topPadding: 4
                visible: text.length > 0
                text: podcasts.searchResultsHeader
            }
            Repeater {
                model: results
                delegate: PodcastShowRow {
                    objectName: "resultRow_" + index
                    width: browserColumn.width
                    onOpen: results.open(index)
                    onToggleSubscription: results.toggleSubscription(index)
                }
            }

            SectionHeader {
                objectName: "subscriptionsHeader"
                topPadding: 6
                visible: text.length > 0
                text: podcasts.subscriptionsHeader
            }
            Repeater {
                model: subscriptions
                delegate: PodcastShowRow {
                    objectName: "subscriptionRow_" + index
                    width: browserColumn.width
                    onOpen: subscriptions.open(index)
                    onToggleSubscription: subscriptions.toggleSubscription(index)
                }
            }

            Text {
                objectName: "podcastHint"
                width: parent.width
                topPadding: 6
                visible: text.length > 0
                text: podcasts.hint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Fonts.text
                font.pixelSize: 13
                color: Theme.secondaryInk
            }
        }
    }

    Component {
        id: episodeHeader
        Column {
            spacing: 10

            Item {
                width: parent.width
                height: Math.max(backButton.height, showArtwork.height, showTexts.height, subscribeButton.height)

                PlainButton {
                    id: backButton
                    objectName: "backButton"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.left"
                    symbolSize: 12
                    text: podcasts.backLabel
                    textSize: 12
                    textWeight: Font.DemiBold
                    ink: Theme.accent
                    fill: Theme.panel
                    stroke: Theme.edge
                    strokeWidth: 1
                    radius: 7
                    horizontalPadding: 10
                    verticalPadding: 5
                    onClicked: StoreCompanion.clearSelectedPodcast()
                }
                StationLogoThumbnail {
                    id: showArtwork
                    objectName: "showArtwork"
                    x: backButton.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    size: 34
                    url: podcasts.showArtworkURL
                }
                Column {
                    id: showTexts
                    x: showArtwork.x + showArtwork.width + 10
                    width: Math.max(0, subscribeButton.x - 10 - x)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1

                    Text {
                        objectName: "episodeShowTitle"
                        width: Math.min(implicitWidth, parent.width)
                        text: podcasts.showTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Fonts.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.primaryInk
                    }
                    Text {
                        objectName: "episodeShowAuthor"
                        width: Math.min(implicitWidth, parent.width)
                        visible: text.length > 0
                        text: podcasts.showAuthor
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Fonts.text
                        font.pixelSize: 12
                        color: Theme.secondaryInk
                    }
                }
                PlainButton {
                    id: subscribeButton
                    objectName: "headerSubscribeButton"
                    x: parent.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    text: podcasts.subscribeText
                    textSize: 11.5
                    textWeight: Font.DemiBold
                    ink: podcasts.showSubscribed ? Theme.accent : Theme.accentButtonInk
                    fill: podcasts.showSubscribed ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                                                  : Theme.accent
                    radius: 7
                    horizontalPadding: 11
                    verticalPadding: 6
                    onClicked: podcasts.toggleShowSubscription()
                }
            }

            TabStatusLine {
                objectName: "episodeStatus"
                width: parent.width
                topPadding: 6
                progress: podcasts.episodeStatus === PodcastsViewModel.Progress
                text: podcasts.episodeStatusText
                visible: podcasts.episodeStatus !== PodcastsViewModel.NoStatus
            }
        }
    }
}
