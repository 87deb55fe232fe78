pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A small round "More" button that opens a menu filled by `filler`. The
// menu is made at the first click, so that a grid of cards carries none.
T.AbstractButton {
    id: root

    property real size: 22
    property real radius: 5
    property var filler
    property color glyphColor: Kit.pal.cardSubtitle
    // The menu, once made.
    property CoverMenu menu: null

    width: size
    height: size
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: Kit.T("More", Kit.language)
    Accessible.role: Accessible.ButtonMenu
    scale: feedback.value

    MotionValue {
        id: feedback
        duration: 150
        target: root.pressed && !Kit.reduceMotion ? 0.92 : 1
    }

    background: Rectangle {
        radius: root.radius
        color: root.hovered ? Kit.pal.hover : "transparent"
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            width: 14
            height: 14
            name: "more-horizontal"
            button: root
            color: root.glyphColor
        }
    }

    onClicked: {
        if (!root.menu)
            root.menu = maker.createObject(root) as CoverMenu
        root.menu.popup(root, 0, root.height)
    }

    Component {
        id: maker
        CoverMenu {
            filler: root.filler
        }
    }
}
