import QtQuick
import Quillbrassa.Tuner

// A full-window celebration: the backdrop dims the window, the burst, the picture and the badge spring from their
// start to their rest, and the pop-up fades out after the look's time or on a click, then emits `dismiss()` once.
// Everything moves with one progress (`motion`); each part is painted once at its resting size and the motion only
// scales, turns and fades the items. The Oi! and Dub! views give it their look.
//
// The timers are the pop-up's own: they go with it, so an older pop-up never dismisses a newer one.
Item {
    id: popup

    required property popupLook look
    signal dismiss()

    readonly property alias progress: motion.progress
    property bool dismissing: false

    // Starts the fade-out; `dismiss()` follows when it has run. Acts once.
    function dismissNow() {
        if (dismissing)
            return
        dismissing = true
        motion.fadeOut()
        fade.start()
    }

    PopupAnimator {
        id: motion
        look: popup.look
    }
    // Frames only while the pose moves and the window is shown.
    FrameAnimation {
        running: motion.moving && popup.visible && popup.Window.window !== null && popup.Window.window.visible
        onTriggered: motion.step()
    }
    Timer {
        interval: Math.round(popup.look.dismissAfter * 1000)
        running: true
        onTriggered: popup.dismissNow()
    }
    Timer {
        id: fade
        interval: motion.fadeOutMs
        onTriggered: popup.dismiss()
    }

    Component.onCompleted: {
        OiSoundPlayer.play(look.sound)
        motion.appear()
    }

    Rectangle {
        objectName: "popupBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: motion.pose.backdropOpacity

        MouseArea {
            anchors.fill: parent
            onClicked: popup.dismissNow()
        }
    }

    PopupBurst {
        objectName: "popupBurst"
        anchors.centerIn: parent
        width: 460
        height: 460
        innerRatio: popup.look.burstInnerRatio
        colors: popup.look.burstColors
        scale: motion.pose.burstScale
        rotation: motion.pose.burstAngle
        // A click on the star is taken and does nothing.
    }

    // The picture with the badge at its top right corner, centred in the window; without a picture, the badge
    // alone.
    Item {
        id: group
        objectName: "popupGroup"
        anchors.centerIn: parent
        width: Math.max(picture.pictureSize.width, popup.look.badgeFrame.width)
        height: Math.max(picture.pictureSize.height, popup.look.badgeFrame.height)

        PopupPicture {
            id: picture
            objectName: "popupPicture"
            name: popup.look.picture
            availableWidth: popup.width
            x: group.width - pictureSize.width - margin
            y: -margin
            width: implicitWidth
            height: implicitHeight
            visible: pictureSize.width > 0
            scale: motion.pose.pictureScale
            rotation: motion.pose.pictureAngle
            onClicked: popup.dismissNow()
        }

        // The frame's top right corner on the group's, moved by the badge shift, then scaled and turned about the
        // centre of the unmoved frame, so the move shrinks and turns with the badge.
        PopupBadge {
            id: badge
            objectName: "popupBadge"
            readonly property point unmovedCentre: Qt.point(margin + frameSize.width / 2 - motion.badgeShift.x,
                margin + frameSize.height / 2 - motion.badgeShift.y)
            x: group.width - frameSize.width - margin + motion.badgeShift.x
            y: -margin + motion.badgeShift.y
            width: implicitWidth
            height: implicitHeight
            frameSize: popup.look.badgeFrame
            fill: popup.look.badgeFill
            stroke: popup.look.badgeStroke
            word: popup.look.word
            wordSize: popup.look.wordSize
            wordColor: popup.look.wordColor
            wordShadow: popup.look.wordShadow
            transform: [
                Scale {
                    origin.x: badge.unmovedCentre.x
                    origin.y: badge.unmovedCentre.y
                    xScale: motion.pose.badgeScale
                    yScale: motion.pose.badgeScale
                },
                Rotation {
                    origin.x: badge.unmovedCentre.x
                    origin.y: badge.unmovedCentre.y
                    angle: motion.pose.badgeAngle
                }
            ]
            onClicked: popup.dismissNow()

            Accessible.role: Accessible.Button
            Accessible.name: popup.look.word
            Accessible.onPressAction: popup.dismissNow()
        }
    }
}
