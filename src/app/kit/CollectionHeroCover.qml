import QtQuick
import Vozo.Kit

// The hero's 186-px cover: rounded, with a faint rim and a soft shadow
// below; it holds whatever fills it.
Item {
    id: root

    default property alias content: box.data

    width: 186
    height: 186

    BoxShadow {
        anchors.fill: parent
        offsetY: 10
        blur: 24
        reach: 24
        corner: 14
        color: Kit.pal.cardShade
    }
    // The box the shadow falls from, under the cover's antialiased edge.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "black"
    }
    Item {
        id: box
        objectName: "heroCoverBox"
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Kit.pal.coverRim
    }
}
