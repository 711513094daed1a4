import QtQuick
import QtQuick.Layouts

// The window's content column, top to bottom. Each region is an empty place that the view built for it takes.
Item {
    id: view

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "headerRegion"
            Layout.fillWidth: true
        }
        Item {
            objectName: "tunerRegion"
            Layout.fillWidth: true
        }
        Item {
            objectName: "transportRegion"
            Layout.fillWidth: true
        }
        Item {
            objectName: "browserRegion"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
