import Quillbrassa.Tuner

// The Oi! pop-up: the punk burst, picture, badge and shout.
CelebrationPopup {
    objectName: "oiPopupView"
    look: PopupLooks.oi
}
