pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The header away from home: a strip that moves the window and holds only
// the Close button, at the right, clear of the window's own buttons there.
Item {
    id: root
    objectName: "detail-window-controls"

    property real titleBarHeight: 0
    // The width the window keeps free at the right of its title bar.
    property real reservedRight: 0

    implicitHeight: Math.max(48, titleBarHeight)

    DragHandler {
        target: null
        onActiveChanged: if (active && root.Window.window) root.Window.window.startSystemMove()
    }
    DetailCloseButton {
        y: 12
        anchors.right: parent.right
        anchors.rightMargin: 12 + Math.max(0, root.reservedRight)
        collection: HeaderViews.collection
    }
}
