pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// Lies over a song element: a secondary click opens the song menu at the
// pointer, filled by `filler` as it opens (see CoverMenu). The menu is made
// at the first such click, so that long lists of songs carry none.
Item {
    id: root

    property var filler
    // The menu, once made.
    property CoverMenu menu: null

    // Opens the menu at that point of this item.
    function openAt(x: real, y: real) {
        if (!root.menu)
            root.menu = maker.createObject(root) as CoverMenu
        root.menu.popup(root, x, y)
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: point => root.openAt(point.position.x, point.position.y)
    }
    Component {
        id: maker
        CoverMenu {
            objectName: "songMenu"
            // A callback handed in: qmllint cannot know it is one.
            filler: menu => root.filler(menu)  // qmllint disable
        }
    }
}
