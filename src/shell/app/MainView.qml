import QtQuick
import QtQuick.Shapes
import Quillbrassa.Theme
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Studio
import Quillbrassa.Transport
import Quillbrassa.Browsers
import Quillbrassa.Shell
import Quillbrassa.Tuner

// The main window's content below the menu bar: the themed backdrop and glow, the column of regions (header,
// tuner, visualizer, roulette banner, transport, browser), the pop-ups above it, and the sheets and the alert.
// It owns the window's presentation state; the views it places read and write it here.
Item {
    id: view
    objectName: "mainView"

    // Presentation state, none of it saved.
    property int activeTab: BrowserTab.Saved
    property bool showingAddSheet: false
    property bool showHiFiBar: false
    property bool showingSleepPopover: false
    property bool showingAlarmPopover: false
    property bool showingEQPopover: false
    property bool showingAmbiencePopover: false
    property bool showVisualizer: true
    property bool showingOiPopup: false
    property bool showingDubPopup: false
    property bool showingAboutSheet: false
    property real lastVolume: 0.78
    property bool searchFocused: false
    // Ctrl+F asks for the search field's focus every time, also while `searchFocused` is already true.
    signal searchFocusRequested()

    // The pop-ups and the add-station sheet's content, from the views that build them. A pop-up declares
    // `signal dismiss()` and emits it once it has faded out.
    property Component oiPopup: Component {
        OiPopupView {}
    }
    property Component dubPopup: Component {
        DubPopupView {}
    }
    property Component addStationSheet: Component {
        AddStationSheet {
            onDone: view.showingAddSheet = false
        }
    }

    readonly property real sidePadding: 24
    readonly property real topPadding: 14
    readonly property real bottomPadding: 18
    readonly property real regionSpacing: 16
    readonly property real columnWidth: Math.max(0, width - 2 * sidePadding)

    // The tuner's band for its top mascot, growing and shrinking with the theme spring.
    readonly property real tunerTopPadding: tunerView.topPadding
    readonly property real tunerAspectHeight: columnWidth / 2.0625 + tunerTopPadding

    // 1 while the visualizer is shown, 0 once it is gone; the visualizer button's 0.18 s ease-in-out between.
    property real visualizerProgress: showVisualizer ? 1 : 0
    Behavior on visualizerProgress {
        NumberAnimation {
            duration: 180
            easing.type: Easing.InOutQuad
        }
    }
    readonly property real visualizerHeight: 78
    readonly property real visualizerSpace: visualizerProgress * (visualizerHeight + regionSpacing)
    readonly property real bannerSpace: banner.visible ? banner.height + regionSpacing : 0

    // Header, visualizer, banner and transport take their own height; the tuner and the browser share the rest,
    // at most half each, and the tuner never more than its aspect height.
    readonly property real sharedHeight: Math.max(0, height - topPadding - bottomPadding - headerRegion.height
        - transportRegion.height - 3 * regionSpacing - visualizerSpace - bannerSpace)
    readonly property real tunerHeight: Math.min(sharedHeight / 2, tunerAspectHeight)

    function closePopovers() {
        showingSleepPopover = false
        showingAlarmPopover = false
        showingEQPopover = false
        showingAmbiencePopover = false
    }

    // Opening a sheet or the alert closes a popover.
    onShowingAboutSheetChanged: if (showingAboutSheet) closePopovers()
    onShowingAddSheetChanged: if (showingAddSheet && addStationSheet) closePopovers()
    Connections {
        target: StoreCompanion
        function onProblemChanged() {
            if (StoreCompanion.hasProblem)
                view.closePopovers()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.canvasBackground
    }

    // The glow at the top centre, a half disc (past its radius it is clear anyway); it takes no clicks. Drawn once
    // into a layer per theme, so a frame only copies it.
    Shape {
        objectName: "ambientGlow"
        x: Math.round(view.width / 2 - 520)
        width: 1040
        height: 520
        layer.enabled: true

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: 520
                centerY: 0
                centerRadius: 520
                focalX: 520
                focalY: 0
                focalRadius: 0
                GradientStop {
                    position: 10 / 520
                    color: Theme.ambientGlow
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(Theme.canvasBackground.r, Theme.canvasBackground.g, Theme.canvasBackground.b, 0)
                }
            }
            PathLine { x: 1040; y: 0 }
            PathArc { x: 0; y: 0; radiusX: 520; radiusY: 520 }
        }
    }

    Item {
        id: headerRegion
        objectName: "headerRegion"
        x: view.sidePadding
        y: view.topPadding
        width: view.columnWidth
        height: headerBar.implicitHeight
        z: 2

        HeaderBar {
            id: headerBar
            anchors.fill: parent
            mainView: view
        }
    }

    // The tuner with its shadow under the case. It stacks above the header, unclipped, so the mascots can rise
    // over it; it takes no clicks, so whatever lies under a mascot still gets them.
    Item {
        id: tunerRegion
        objectName: "tunerRegion"
        property bool hasCase: true
        property rect caseRect: tunerView.caseRect
        property real caseRadius: tunerView.caseRadius

        x: view.sidePadding
        y: headerRegion.y + headerRegion.height + view.regionSpacing
        width: view.columnWidth
        height: view.tunerHeight
        z: 3

        SoftShadow {
            objectName: "tunerShadow"
            visible: tunerRegion.hasCase
            x: tunerRegion.caseRect.x
            y: tunerRegion.caseRect.y
            width: tunerRegion.caseRect.width
            height: tunerRegion.caseRect.height
            radius: tunerRegion.caseRadius
            blur: 22
            offsetY: 10
            color: Qt.rgba(0, 0, 0, 0.45)
            hollow: true
        }

        TunerView {
            id: tunerView
            objectName: "tunerView"
            anchors.fill: parent
            theme: Theme.name
            hasStation: StoreCompanion.hasCurrent
            station: StoreCompanion.current
            hasPodcastEpisode: StoreCompanion.hasCurrentEpisode
            podcastEpisode: StoreCompanion.currentEpisode
            hasLiveArtist: StoreCompanion.hasLiveArtist
            liveArtist: StoreCompanion.liveArtist
            hasLiveSongTitle: StoreCompanion.hasLiveSongTitle
            liveSongTitle: StoreCompanion.liveSongTitle
            state: Store.state
            rouletteScanning: Store.rouletteScanning
            reduceMotion: Motion.reduced
            // The level meter moves in the tuner's frames rather than in frames of its own.
            onClockTicked: transportBar.stepMeter()
        }
    }

    // The visualizer slides in from behind the tuner and fades; after its hide transition it is not built.
    Item {
        id: visualizerSlot
        objectName: "visualizerSlot"
        x: view.sidePadding
        y: tunerRegion.y + tunerRegion.height
        width: view.columnWidth
        height: view.visualizerSpace

        Loader {
            objectName: "visualizerLoader"
            active: view.visualizerProgress > 0
            width: parent.width
            height: view.visualizerHeight
            y: view.regionSpacing - (1 - view.visualizerProgress) * (view.visualizerHeight + view.regionSpacing)
            opacity: view.visualizerProgress

            sourceComponent: LiveVisualizerBar {
                objectName: "liveVisualizerBar"
                studio: Store.studio
                isPlaying: Store.state.isPlaying
            }
        }
    }

    RouletteBanner {
        id: banner
        objectName: "rouletteBanner"
        x: view.sidePadding
        y: visualizerSlot.y + visualizerSlot.height + view.regionSpacing
        width: view.columnWidth
        height: implicitHeight
        visible: StoreCompanion.hasRouletteBanner
        z: 1
    }

    Item {
        id: transportRegion
        objectName: "transportRegion"
        x: view.sidePadding
        y: visualizerSlot.y + visualizerSlot.height + view.bannerSpace + view.regionSpacing
        width: view.columnWidth
        implicitHeight: transportBar.implicitHeight
        height: implicitHeight
        z: 1

        TransportBar {
            id: transportBar
            objectName: "transportBar"
            anchors.fill: parent
            mainView: view
        }
    }

    Item {
        id: browserRegion
        objectName: "browserRegion"
        x: view.sidePadding
        y: transportRegion.y + transportRegion.height + view.regionSpacing
        width: view.columnWidth
        height: view.sharedHeight - view.tunerHeight
        z: 1

        StationBrowserView {
            objectName: "stationBrowser"
            anchors.fill: parent
            mainView: view
            onOiTap: view.showingOiPopup = true
            onDubTap: view.showingDubPopup = true
        }
    }

    // Each showing is a fresh instance: the timers of one that has gone die with it and never close a newer one.
    Loader {
        id: oiPopupLoader
        objectName: "oiPopupLoader"
        anchors.fill: parent
        z: 50
        active: view.showingOiPopup && view.oiPopup !== null
        sourceComponent: view.oiPopup
    }
    Connections {
        target: oiPopupLoader.item
        ignoreUnknownSignals: true
        function onDismiss() { view.showingOiPopup = false }
    }
    Loader {
        id: dubPopupLoader
        objectName: "dubPopupLoader"
        anchors.fill: parent
        z: 50
        active: view.showingDubPopup && view.dubPopup !== null
        sourceComponent: view.dubPopup
    }
    Connections {
        target: dubPopupLoader.item
        ignoreUnknownSignals: true
        function onDismiss() { view.showingDubPopup = false }
    }

    Sheet {
        objectName: "addStationSheet"
        visible: view.showingAddSheet && view.addStationSheet !== null
        content: view.addStationSheet
        onCancelled: view.showingAddSheet = false
    }

    Sheet {
        objectName: "aboutSheet"
        visible: view.showingAboutSheet
        onCancelled: view.showingAboutSheet = false
        content: Component {
            AboutSheet {
                onDone: view.showingAboutSheet = false
            }
        }
    }

    ProblemAlert {
        objectName: "problemAlert"
        visible: StoreCompanion.hasProblem
        message: StoreCompanion.problem
        onAccepted: StoreCompanion.clearProblem()
    }

    Shortcut {
        sequence: "Ctrl+F"
        onActivated: {
            view.activeTab = BrowserTab.Explore
            view.searchFocused = true
            view.searchFocusRequested()
        }
    }
    Shortcut {
        sequence: "Ctrl+N"
        onActivated: view.showingAddSheet = true
    }
}
