import QtQuick
import Qt5Compat.GraphicalEffects
import Vozo.Kit

// The hero's 186-px cover: rounded, with a faint rim and a soft shadow
// below; it holds whatever fills it.
Item {
    id: root

    default property alias content: box.data

    width: 186
    height: 186

    Rectangle {
        id: caster
        anchors.fill: parent
        radius: 14
        color: "black"
        visible: false
    }
    DropShadow {
        anchors.fill: caster
        source: caster
        horizontalOffset: 0
        verticalOffset: 10
        radius: 24
        samples: 49
        spread: 0
        color: Kit.pal.cardShade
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
