import QtQuick
import Quillbrassa.Theme

// The card style of most panels: a rounded fill (the theme's panel unless `fill` is given) under the content and a
// one-pixel `edge` stroke inside the border over it. It adds no margin; every use pads its content itself.
Item {
    id: card

    property real radius: 0
    property color fill: Theme.panel
    default property alias content: body.data

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.fill
    }

    Item {
        id: body
        anchors.fill: parent
    }

    // A Rectangle's border lies inside its bounds, so the stroke never leaves the card.
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.edge
    }
}
