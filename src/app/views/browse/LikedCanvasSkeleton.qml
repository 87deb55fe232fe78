pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The canvas's placeholder while the first liked songs load: fifteen
// shimmering tiles of the canvas's geometry around the centre, under the
// mists' fades.
Rectangle {
    id: root
    objectName: "liked-canvas-skeleton"
    color: Kit.pal.canvasPaper
    clip: true

    readonly property var sizes: LikedCanvasState.metrics(Window.width > 0 ? Window.width : width)

    function mist(a: real): color {
        const c = Kit.pal.canvasPaper
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    Item {
        x: (root.width - root.sizes.slot) / 2
        y: (root.height - root.sizes.slot) / 2
        Repeater {
            model: 15
            delegate: Bone {
                required property int index
                readonly property int i: index % 5 - 2
                readonly property int j: Math.floor(index / 5) - 1
                objectName: "canvas-skel-" + i + "-" + j
                x: i * root.sizes.pitch
                y: j * root.sizes.pitch
                width: root.sizes.slot
                height: root.sizes.slot
                radius: 2
            }
        }
    }
    Rectangle {
        objectName: "liked-skel-top-mist"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 96
        gradient: Gradient {
            GradientStop { position: 0; color: root.mist(224 / 255) }
            GradientStop { position: 0.6; color: root.mist(173 / 255) }
            GradientStop { position: 1; color: root.mist(0) }
        }
    }
    Rectangle {
        objectName: "liked-skel-bottom-mist"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 116
        gradient: Gradient {
            GradientStop { position: 0; color: root.mist(0) }
            GradientStop { position: 0.44; color: root.mist(117 / 255) }
            GradientStop { position: 1; color: root.mist(219 / 255) }
        }
    }
}
