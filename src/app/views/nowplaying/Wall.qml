import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The queue wall's area: from its top edge to the window's bottom across
// the full width, clipping the plane of covers that moves inside it. Only
// the rows and columns in view are built; each row sways as a whole.
Item {
    id: root
    objectName: "wall"

    property real topMargin: 72
    property real bottomMargin: 112
    property real frost: 72
    readonly property alias plane: plane

    clip: true
    opacity: NpViews.riseOpacity(2, App.nowPlaying.t, App.nowPlaying.still)
    transform: Translate { y: NpViews.riseDrop(2, App.nowPlaying.t, App.nowPlaying.still) }

    // Every wheel step over the wall moves it, never the page.
    WheelHandler {
        objectName: "wallWheel"
        target: null
        onWheel: event => {
            plane.scroll(event.pixelDelta, event.angleDelta, event.phase === Qt.ScrollMomentum)
            event.accepted = true
        }
    }

    WallPlane {
        id: plane
        objectName: "wall-plane"
        areaWidth: root.width
        areaHeight: root.height
        topMargin: root.topMargin
        bottomMargin: root.bottomMargin
        frost: root.frost
        onMenuRequested: (index, at) => {
            tileMenu.index = index
            tileMenu.popup(plane, at.x, at.y)
        }

        Repeater {
            model: plane.rowModel
            // Rows and cells are given new numbers as the plane moves, and
            // hidden when their number leaves the view, rather than rebuilt.
            delegate: Item {
                id: row
                required property int n
                required property bool shown
                // The row number the sway is driven for.
                property int swayed: -1
                objectName: "wallRow"
                visible: shown
                y: n * 126
                width: plane.cols * 126  // qmllint disable unqualified
                height: 112
                transform: Translate { x: sway.value }

                function drive() {
                    if (swayed === n)
                        return
                    plane.removeRow(swayed, sway)  // qmllint disable unqualified
                    swayed = n
                    plane.addRow(n, sway)
                }
                onNChanged: drive()
                MotionValue { id: sway; objectName: "sway" }
                Component.onCompleted: drive()
                Component.onDestruction: plane.removeRow(swayed, sway)  // qmllint disable unqualified

                Repeater {
                    model: plane.colModel  // qmllint disable unqualified
                    delegate: Loader {
                        id: cell
                        required property int n
                        required property bool shown
                        readonly property int queueIndex: cell.n + row.n * plane.cols  // qmllint disable unqualified
                        visible: shown
                        x: cell.n * 126
                        active: cell.n < plane.cols && queueIndex < plane.count  // qmllint disable unqualified
                        sourceComponent: WallTile {
                            queueIndex: cell.queueIndex  // qmllint disable unqualified
                            plane: root.plane  // qmllint disable unqualified
                        }
                    }
                }
            }
        }
    }

    // The song menu of the tile's queue entry, filled as it opens.
    CoverMenu {
        id: tileMenu
        objectName: "wallTileMenu"
        property int index: -1
        filler: menu => menu.fillFrom(App.songMenu.forQueued(tileMenu.index), act => App.songMenu.pick(act))
    }
}
