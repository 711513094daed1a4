import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Controls

// One station of a browser list (and of the concierge results): the thumbnail, the name with its health dot and
// badges, the subtitle with latency and backup marks, the format badge, then the star (where the list has one) and
// the save-or-remove button. It shows its list model's roles and reports clicks; the list decides what they do.
// One HoverHandler over the whole row keeps it lit while the pointer rests on one of its buttons.
//
// For screen readers the row is one button named by the station, its subtitle as the description.
Item {
    id: row

    required property int index
    required property string name
    required property string subtitle
    required property string formatBadge
    required property bool lossless
    required property bool backup
    required property string latencyText
    required property url logoURL
    required property bool current
    required property bool playing
    required property real pictureOpacity
    required property int overlay
    required property string fallbackGlyph
    required property bool healthShown
    required property color healthColor
    required property string healthToolTip
    required property bool showsStar
    required property string starGlyph
    required property bool favorite
    required property string starToolTip
    required property string saveGlyph
    required property bool saveAccent
    required property string saveToolTip

    signal play()
    signal toggleFavorite()
    signal saveOrRemove()

    readonly property bool hover: hoverHandler.hovered
    // The list's current row while the list itself has the keyboard focus (not a field in its header).
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view !== null
        && ListView.view.rowsFocused === true

    // The row's space, in the order the stack lays it out from the right.
    readonly property real padding: 12
    readonly property real mainRight: (showsStar ? star.x : saveButton.x) - 12
    readonly property real textLeft: padding + 36 + 12
    // Texts end where the flexible space (at least 8, with the stack's spacing on both sides) begins.
    readonly property real textRight: (badge.visible ? badge.x - 12 : mainRight) - 8 - 12

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 600
    implicitHeight: 52
    height: implicitHeight

    // A reused row starts afresh: no hover until the pointer moves, and no picture of the row it showed before.
    ListView.onPooled: thumbnail.active = false
    ListView.onReused: {
        hoverHandler.enabled = false
        hoverHandler.enabled = true
        thumbnail.active = true
    }

    HoverHandler {
        id: hoverHandler
    }
    RowCard {
        anchors.fill: parent
        z: -1
        hover: row.hover
        current: row.current
        keyboardCurrent: row.keyboardCurrent
    }


    // The main area: thumbnail, texts, the gap and the format badge.
    Item {
        id: mainArea
        objectName: "rowMainArea"
        x: row.padding
        y: 8
        width: row.mainRight - x
        height: row.height - 16

        TapHandler {
            onTapped: {
                if (row.ListView.view)
                    row.ListView.view.currentIndex = row.index
                row.play()
            }
        }
    }

    StationLogoThumbnail {
        id: thumbnail
        objectName: "rowThumbnail"
        x: row.padding
        anchors.verticalCenter: parent.verticalCenter
        size: 36
        url: row.logoURL
        current: row.current
        fallbackGlyph: row.fallbackGlyph
        pictureOpacity: row.pictureOpacity
        overlay: row.overlay
    }

    Column {
        x: row.textLeft
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Row {
            spacing: 6
            height: nameText.height

            Text {
                id: nameText
                objectName: "rowName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, row.textRight - row.textLeft - marks.width
                    - (marks.width > 0 ? 6 : 0)))
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Fonts.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: row.current ? Theme.accent : Theme.primaryInk
                Accessible.ignored: true
            }

            Row {
                id: marks
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Item {
                    id: healthDot
                    objectName: "rowHealthDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    visible: row.healthShown

                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: row.healthColor
                    }
                    // The dot is small; its tool-tip answers a little around it too.
                    Item {
                        anchors.centerIn: parent
                        width: 15
                        height: 15

                        HoverHandler {
                            id: dotHover
                        }
                    }
                    Instantiator {
                        active: dotHover.hovered && row.healthToolTip.length > 0
                        delegate: HelpTip {
                            objectName: "healthTip"
                            parent: healthDot
                            text: row.healthToolTip
                            visible: true
                        }
                    }

                    Accessible.role: Accessible.Indicator
                    Accessible.name: row.healthToolTip
                }

                Badge {
                    objectName: "rowLossless"
                    visible: row.lossless
                    text: "LOSSLESS"
                    textSize: 8
                    ink: Theme.accentButtonInk
                    fill: Theme.accent
                }
                Badge {
                    objectName: "rowLive"
                    visible: row.playing
                    text: "DIREKTE"
                    textSize: 9
                    ink: "white"
                    fill: Theme.secondaryAccent
                }
            }
        }

        Row {
            spacing: 6
            height: subtitleText.height

            Text {
                id: subtitleText
                objectName: "rowSubtitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, row.textRight - row.textLeft - extras.width
                    - (extras.width > 0 ? 6 : 0)))
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Fonts.text
                font.pixelSize: 12
                color: Theme.secondaryInk
                Accessible.ignored: true
            }
            Row {
                id: extras
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Text {
                    objectName: "rowLatency"
                    visible: row.latencyText.length > 0
                    text: row.latencyText
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    color: Theme.subduedInk
                    Accessible.ignored: true
                }
                Text {
                    objectName: "rowBackup"
                    visible: row.backup
                    text: "· Backup"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    color: Theme.subduedInk
                    Accessible.ignored: true
                }
            }
        }
    }

    Badge {
        id: badge
        objectName: "rowFormatBadge"
        x: row.mainRight - width
        anchors.verticalCenter: parent.verticalCenter
        visible: row.formatBadge.length > 0
        text: row.formatBadge
        textSize: 10
        textWeight: Font.Medium
        horizontalPadding: 7
        verticalPadding: 4
        radius: 5
        ink: Theme.subduedInk
        fill: Qt.rgba(0, 0, 0, 0.24)
    }

    IconButton {
        id: star
        objectName: "rowStar"
        x: saveButton.x - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        visible: row.showsStar
        focusPolicy: Qt.NoFocus
        symbol: row.starGlyph
        ink: row.favorite ? Theme.accent : Theme.subduedInk
        helpText: row.starToolTip
        onClicked: row.toggleFavorite()
    }

    IconButton {
        id: saveButton
        objectName: "rowSave"
        x: row.width - row.padding - width
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        symbol: row.saveGlyph
        ink: row.saveAccent ? Theme.accent : Theme.subduedInk
        helpText: row.saveToolTip
        onClicked: row.saveOrRemove()
    }


    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: subtitle
    Accessible.onPressAction: row.play()
}
