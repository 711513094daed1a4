import QtQuick
import QtQuick.Window
import Quillbrassa.Theme
import Quillbrassa.Controls
import Quillbrassa.Browsers

// The square picture at the head of a list row: the logo or artwork at `url`, with a symbol standing in while there
// is none, while it loads and when it fails. A row's state comes in as its list model shows it: the accent tile of
// the current station, the dimmed picture and the overlay (a spinner while connecting, the pause glyph while
// playing). Pictures come from the run's logo cache, never from Qt's Image, which would read any file or resource.
Item {
    id: thumbnail

    property url url
    property real size: 36
    property bool current: false
    property string fallbackGlyph: "play.fill"
    property real pictureOpacity: 0.92
    property int overlay: StationListModel.NoOverlay
    // False while the row waits in the list's pool: the picture's transfer is let go.
    property bool active: true

    readonly property alias logoState: loader.state

    implicitWidth: size
    implicitHeight: size

    StationLogoLoader {
        id: loader
        address: thumbnail.active ? thumbnail.url : ""
        pixelSize: Math.ceil(thumbnail.size * Screen.devicePixelRatio)
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: thumbnail.current ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
                                 : Qt.rgba(1, 1, 1, 0.05)
    }

    // The picture, or its stand-in while it has none; without an address the stand-in is not dimmed.
    Item {
        anchors.fill: parent
        opacity: loader.state === StationLogoLoader.NoAddress ? 1 : thumbnail.pictureOpacity

        RoundedImage {
            objectName: "thumbnailPicture"
            anchors.fill: parent
            radius: 8
            image: loader.image
            visible: loader.state === StationLogoLoader.Ready
        }
        Symbol {
            objectName: "thumbnailGlyph"
            anchors.centerIn: parent
            name: thumbnail.fallbackGlyph
            size: 13
            color: thumbnail.current ? Theme.accent : Theme.secondaryInk
            visible: loader.state !== StationLogoLoader.Ready
        }
    }

    Loader {
        anchors.centerIn: parent
        active: thumbnail.overlay === StationListModel.Spinner
        sourceComponent: Spinner {
            objectName: "thumbnailSpinner"
            size: 16
        }
    }

    Loader {
        anchors.fill: parent
        active: thumbnail.overlay === StationListModel.PauseGlyph
        sourceComponent: Item {
            SoftShadow {
                anchors.fill: pauseGlyph
                text: pauseGlyph.text
                font: pauseGlyph.font
                blur: 3
                color: Qt.rgba(0, 0, 0, 0.7)
            }
            Symbol {
                id: pauseGlyph
                objectName: "thumbnailPause"
                anchors.centerIn: parent
                name: "pause.fill"
                size: 13
                color: "white"
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 0.8
        border.color: Theme.edge
    }
}
