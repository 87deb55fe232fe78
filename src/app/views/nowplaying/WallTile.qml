import QtQuick
import Qt5Compat.GraphicalEffects
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// One cover of the queue wall: larger with a shadow and a ring when it is
// the current song, a little larger with its title under the pointer,
// smaller while pressed, faint when the song cannot be played. The plane
// finds it under the pointer; the tile handles nothing itself.
Item {
    id: root

    required property int queueIndex
    required property WallPlane plane
    // Read again when the queue changes (below).
    property var track: plane.track(queueIndex)
    readonly property bool current: plane.current === queueIndex
    readonly property bool hovered: plane.hoverIndex === queueIndex

    objectName: "wall-tile-" + queueIndex
    width: 112
    height: 112
    scale: grow.value
    z: current ? 2 : hovered ? 1 : 0
    opacity: track.unavailable ? 0.4 : 1
    Accessible.name: track.name || ""
    Accessible.role: Accessible.Button

    onQueueIndexChanged: track = plane.track(queueIndex)
    Connections {
        target: root.plane
        function onQueueChanged() { root.track = root.plane.track(root.queueIndex) }
    }

    MotionValue {
        id: grow
        spring: 400
        bounce: 0.2
        target: root.current ? 1.08 : root.hovered && root.plane.pressed ? 0.96 : root.hovered ? 1.04 : 1
    }

    Loader {
        active: root.current
        anchors.fill: parent
        anchors.margins: 8
        anchors.topMargin: 8 + 14
        anchors.bottomMargin: 8 - 14
        sourceComponent: RectangularGlow {
            glowRadius: 15
            cornerRadius: 12 + 15
            color: Kit.pal.tileGlow
        }
    }
    Cover {
        objectName: "cover"
        size: 112
        source: root.track.image || ""
        px: 240
        radius: 12
    }
    Loader {
        anchors.fill: parent
        active: root.hovered
        sourceComponent: Rectangle {
            objectName: "caption"
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Kit.pal.tileShade }
            }
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                spacing: 1
                Text {
                    width: parent.width
                    text: root.track.name || ""  // qmllint disable unqualified
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.pixelSize: Kit.type.small
                    font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    text: root.track.artists || ""  // qmllint disable unqualified
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Kit.pal.darkText
                    font.pointSize: Kit.type.tip * 0.75
                }
            }
        }
    }
    Rectangle {
        objectName: "ring"
        anchors.fill: parent
        visible: root.current
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: Kit.pal.darkFillBright
    }
}
