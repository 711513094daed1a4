import QtQuick
import Quillbrassa.Theme
import Quillbrassa.Store
import Quillbrassa.Controls
import Quillbrassa.Browsers

// The Search tab's controls: the search box and "Søk" (both search the directory for the text as typed), and the
// shortcut chips, which empty the text and search by country or tag. Only "Søk" waits while a load runs.
Column {
    id: controls

    required property Item mainView
    // The browser keeps the text; these controls show it and write it back.
    required property Item frame

    function searchText() {
        Store.search(frame.searchText)
    }

    spacing: 8

    Component.onCompleted: if (mainView.searchFocused) field.field.forceActiveFocus()
    Component.onDestruction: if (field.field.activeFocus) mainView.searchFocused = false

    Connections {
        target: controls.mainView
        function onSearchFocusRequested() { field.field.forceActiveFocus() }
    }

    SearchBar {
        id: field
        width: parent.width
        fieldName: "searchField"
        buttonName: "searchButton"
        text: controls.frame.searchText
        placeholder: "Søk etter kanal, sjanger eller land …"
        buttonText: "Søk"
        buttonEnabled: !Store.searching
        onEdited: (text) => controls.frame.searchText = text
        onAccepted: controls.searchText()
    }
    Connections {
        target: field.field
        function onActiveFocusChanged() { controls.mainView.searchFocused = field.field.activeFocus }
    }

    ChipStrip {
        objectName: "quickFilterStrip"
        width: parent.width
        spacing: 7

        Repeater {
            model: BrowserTab.quickFilters
            delegate: PlainButton {
                required property var modelData
                objectName: "quickFilter_" + modelData.label
                // Whole pixels, so each chip's stroke lands on the pixel grid.
                width: Math.ceil(implicitWidth)
                text: modelData.label
                textSize: 11.5
                textWeight: Font.Medium
                ink: Theme.secondaryInk
                fill: Theme.panel
                stroke: Theme.edge
                strokeWidth: 1
                radius: 7
                horizontalPadding: 10
                verticalPadding: 5
                onClicked: {
                    controls.frame.searchText = ""
                    Store.search("", modelData.countryCode, modelData.tag)
                }
            }
        }
    }
}
