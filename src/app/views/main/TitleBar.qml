pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Vozo

// The hidden title bar: a 36 px strip that moves the window when dragged,
// maximises it on a double click, and holds the three window buttons.
Item {
    id: bar
    required property Window window
    // Width at the right end left to the content beneath: the page header's
    // Close button sits there, and these handlers would take its clicks.
    property real clearRight: 0
    height: 36
    // The now-playing view's own title row takes over moving the window; these
    // handlers would swallow the clicks meant for its close button.
    readonly property bool covered: App.nowPlaying.open && App.ps.hasTrack

    Item {
        width: parent.width - bar.clearRight
        height: parent.height
        TapHandler {
            enabled: !bar.covered
            onDoubleTapped: bar.window.visibility === Window.Maximized ? bar.window.showNormal() : bar.window.showMaximized()
        }
        DragHandler {
            enabled: !bar.covered
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onActiveChanged: if (active) bar.window.startSystemMove()
        }
    }

    Row {
        x: 18
        y: 12
        spacing: 8
        WindowButton {
            objectName: "closeButton"
            fill: Kit.pal.windowClose
            onClicked: bar.window.close()
        }
        WindowButton {
            objectName: "minimizeButton"
            fill: Kit.pal.windowMinimize
            onClicked: bar.window.showMinimized()
        }
        WindowButton {
            objectName: "zoomButton"
            fill: Kit.pal.windowZoom
            onClicked: bar.window.visibility === Window.Maximized ? bar.window.showNormal() : bar.window.showMaximized()
        }
    }
}
