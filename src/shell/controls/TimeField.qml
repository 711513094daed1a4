import QtQuick
import QtQuick.Templates as T
import Quillbrassa.Theme
import Quillbrassa.Controls

// A 24-hour time as text (so Space types into it): it shows `hour` and `minute` as they are bound and takes
// "H:MM", "HH:MM" or "HHMM". Return, Enter or the loss of focus (also when its popover closes) commits a valid
// new time through `committed`; anything else goes back to the bound time. Typing alone reports nothing.
T.TextField {
    id: field

    property int hour: 0
    property int minute: 0
    signal committed(int hour, int minute)

    function showBound() {
        text = TimeText.format(hour, minute)
    }

    function commit() {
        const time = TimeText.parse(text)
        if (time !== undefined && (time.hour !== hour || time.minute !== minute))
            committed(time.hour, time.minute)
        showBound()
    }

    implicitWidth: 64
    implicitHeight: 26
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    maximumLength: 5
    font.family: Fonts.mono
    font.pixelSize: 12
    color: Theme.primaryInk
    selectionColor: Theme.accent
    selectedTextColor: Theme.accentButtonInk
    verticalAlignment: TextInput.AlignVCenter
    horizontalAlignment: TextInput.AlignHCenter
    selectByMouse: true

    background: Rectangle {
        radius: 6
        color: Theme.panel
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.edge
    }

    Component.onCompleted: showBound()
    onHourChanged: if (!activeFocus) showBound()
    onMinuteChanged: if (!activeFocus) showBound()
    onEditingFinished: commit()

    Accessible.role: Accessible.EditableText
}
