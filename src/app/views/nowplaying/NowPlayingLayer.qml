import QtQuick
import Vozo
import Vozo.Kit

// The now-playing layer over the whole window. It grows out of the player
// bar's cover (a rounded clip widening to the window), slides up when that is
// turned off, or fades under reduced motion; a pull down closes it. Its view
// exists only while mounted, and while closed every click passes through.
Item {
    id: npLayer
    objectName: "nowPlayingLayer"

    readonly property bool open: App.nowPlaying.open && App.ps.hasTrack
    readonly property bool reduced: Kit.reduceMotion
    readonly property real t: Math.max(0, Math.min(1, App.nowPlaying.t))
    readonly property rect from: NpViews.fromRect(App.nowPlaying.from, width, height)
    readonly property var cut: App.nowPlaying.still ? ({ on: false }) : NpViews.clip(from, width, height, App.nowPlaying.t, App.nowPlaying.shift)
    readonly property real h: Math.max(height, 1)

    visible: layerState.mounted
    enabled: open
    opacity: reduced && App.nowPlaying.t < 1 ? t : 1
    transform: [
        Scale {
            origin.x: npLayer.width / 2
            origin.y: 0
            xScale: npLayer.poseScale
            yScale: npLayer.poseScale
        },
        Translate { y: npLayer.poseY }
    ]
    readonly property real poseY: reduced ? 0 : App.nowPlaying.still ? (1 - t) * height + App.nowPlaying.shift : App.nowPlaying.shift
    readonly property real poseScale: reduced || App.nowPlaying.still ? 1
                                      : 1 - 0.12 * Math.max(0, Math.min(1, App.nowPlaying.shift / h))

    MotionValue { id: progress; spring: 340; bounce: 0 }
    MotionValue { id: shift; spring: 340; bounce: 0 }
    // The layer is built when now playing is first asked for: it starts
    // closed and opens a moment later, so that the first opening moves too.
    property bool armed: false
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    Component.onCompleted: Qt.callLater(() => npLayer.armed = true)  // qmllint disable
    NpLayerState {
        id: layerState
        objectName: "layerState"
        open: npLayer.open && npLayer.armed
        height: npLayer.height
        progress: progress
        shift: shift
    }

    // Whole pixels: the clip's edges and its corner strips stay on the grid.
    RoundClip {
        id: clipper
        x: npLayer.cut.on ? Math.round(npLayer.cut.left) : 0
        y: npLayer.cut.on ? Math.round(npLayer.cut.top) : 0
        width: npLayer.width - x - (npLayer.cut.on ? Math.round(npLayer.cut.right) : 0)
        height: npLayer.height - y - (npLayer.cut.on ? Math.round(npLayer.cut.bottom) : 0)
        clipping: npLayer.cut.on
        radius: npLayer.cut.on ? npLayer.cut.radius : 0
        origin: Qt.point(-x, -y)
        contentWidth: npLayer.width
        contentHeight: npLayer.height

        // Under the view: presses its controls take never reach it.
        MouseArea {
            objectName: "pullArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onPressed: mouse => layerState.press(mouse.button, mapToItem(null, mouse.x, mouse.y).y)
            onPositionChanged: mouse => layerState.move(mapToItem(null, mouse.x, mouse.y).y)
            onReleased: layerState.release()
            onCanceled: layerState.release()
        }
        Loader {
            anchors.fill: parent
            active: layerState.mounted
            sourceComponent: viewComponent
        }
        Component {
            id: viewComponent
            NowPlayingView {}
        }
    }
}
