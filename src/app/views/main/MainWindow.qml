pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Vozo

// The main window: no system title bar; our own 36 px bar moves the window
// and holds the window buttons. The content is the root view.
Window {
    id: win
    title: "Vozo Music"
    width: 1180
    height: 780
    minimumWidth: 880
    minimumHeight: 580
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Kit.pal.bg

    // What the content keeps clear of: the title bar's height, and the width
    // kept free at the right of it for window buttons (none: ours sit left).
    readonly property real titleBarHeight: titleBar.height
    readonly property real captionButtonsWidth: 0

    onClosing: close => close.accepted = App.closeRequested()
    // Coming back after being behind brings the shown page up to date.
    onActiveChanged: App.shell.windowActive(active)
    Component.onCompleted: App.shell.windowActive(active)
    // Without a window manager nothing else holds the window to its minimum.
    onWidthChanged: if (width < minimumWidth) width = minimumWidth
    onHeightChanged: if (height < minimumHeight) height = minimumHeight

    RootView {
        objectName: "rootView"
        anchors.fill: parent
    }

    TitleBar {
        id: titleBar
        window: win
        // The Close button and the strip's padding on either side of it.
        clearRight: 12 + 30 + 12 + win.captionButtonsWidth
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    AppMenuBar {
        objectName: "appMenuBar"
        x: 84
        y: 6
    }

    ResizeEdges {
        window: win
        anchors.fill: parent
    }
}
