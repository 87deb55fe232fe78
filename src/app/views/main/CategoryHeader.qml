pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The home header: a strip that moves the window, then the header row.
Column {
    id: root
    objectName: "categoryHeader"

    // The window's title-bar height; the drag strip is at least as high.
    property real titleBarHeight: 0

    Item {
        objectName: "title-drag"
        width: root.width
        height: Math.max(32, root.titleBarHeight)
        DragHandler {
            target: null
            onActiveChanged: if (active && root.Window.window) root.Window.window.startSystemMove()
        }
    }
    SubNavBar {
        width: root.width
    }
}
