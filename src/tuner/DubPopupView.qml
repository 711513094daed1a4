import Quillbrassa.Tuner

// The Dub! pop-up: the reggae burst, picture, badge and siren.
CelebrationPopup {
    objectName: "dubPopupView"
    look: PopupLooks.dub
}
