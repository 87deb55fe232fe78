pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Vozo

// The daily card's stack: up to two back covers, the record that slides
// out of its sleeve as the section engages, and the sleeve with the first
// song's cover. The covers fan out while the card is hovered.
Item {
    id: root

    // The album images of the first three songs.
    property var covers: []
    property bool motion
    property real engagement
    property bool playing

    // The record follows the spin once what drives it changes; once it
    // turns it asks for its own frames.
    onMotionChanged: record.follow()
    onPlayingChanged: record.follow()

    objectName: "stack"
    width: 300
    height: 156

    // Back cover n (1 or 2), drawn farthest first.
    Repeater {
        model: Math.min(root.covers.length - 1, 2)
        delegate: Item {
            id: back
            required property int index
            readonly property int n: Math.min(root.covers.length - 1, 2) - index
            objectName: "back" + n
            width: 156 - 18 * n
            height: width
            x: 64 - 30 * n
            y: (156 - height) / 2
            opacity: 1 - 0.12 * n
            transform: [
                Rotation {
                    origin.x: back.width / 2
                    origin.y: back.height / 2
                    angle: root.motion ? -9 * back.n : -5 * back.n
                    Behavior on angle { NumberAnimation { duration: Kit.reduceMotion ? 0 : 500; easing.type: Easing.OutBack } }
                },
                Translate {
                    x: root.motion ? -10 * back.n : 0
                    y: root.motion ? -2 : 2
                    Behavior on x { NumberAnimation { duration: Kit.reduceMotion ? 0 : 500; easing.type: Easing.OutBack } }
                    Behavior on y { NumberAnimation { duration: Kit.reduceMotion ? 0 : 500; easing.type: Easing.OutBack } }
                }
            ]
            RectangularGlow {
                anchors.fill: parent
                anchors.margins: 6
                anchors.topMargin: 16
                anchors.bottomMargin: -4
                glowRadius: 11
                cornerRadius: 16
                color: Kit.pal.coverShadow
            }
            Item {
                anchors.fill: parent
                CoverFillFallback {
                    source: root.covers[back.n] ?? ""
                    title: ""
                    px: 240
                    radius: 10
                }
            }
        }
    }

    RectangularGlow {
        x: record.x + pull.x + 4
        y: record.y + 12
        width: record.width - 8
        height: record.height - 8
        glowRadius: 10
        cornerRadius: width / 2
        color: Kit.pal.recordShadow
    }
    DailyRecord {
        id: record
        objectName: "record"
        x: 69
        y: 5
        width: 146
        height: 146
        source: (root.covers[0] ?? "") !== "" ? root.covers[0] + "#240" : ""
        transform: Translate {
            id: pull
            x: 30 + 46 * root.engagement
        }
    }

    Item {
        id: sleeve
        objectName: "sleeve"
        x: 64
        width: 156
        height: 156
        transform: [
            Rotation {
                origin.x: 78
                origin.y: 78
                angle: root.motion ? -2 : 0
                Behavior on angle { NumberAnimation { duration: Kit.reduceMotion ? 0 : 500; easing.type: Easing.OutBack } }
            },
            Translate {
                y: root.motion ? -3 : 0
                Behavior on y { NumberAnimation { duration: Kit.reduceMotion ? 0 : 500; easing.type: Easing.OutBack } }
            }
        ]
        RectangularGlow {
            anchors.fill: parent
            anchors.margins: 8
            anchors.topMargin: 24
            anchors.bottomMargin: -8
            glowRadius: 15
            cornerRadius: 20
            color: Kit.pal.recordShadow
        }
        Item {
            anchors.fill: parent
            CoverFillFallback {
                source: root.covers[0] ?? ""
                title: ""
                px: 400
                radius: 12
            }
        }
        // The gloss over the sleeve.
        Rectangle {
            anchors.fill: parent
            radius: 12
            border.width: 1
            border.color: Kit.pal.sleeveEdge
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: Kit.pal.sleeveShine }
                GradientStop { position: 0.42; color: Kit.pal.whiteClear }
                GradientStop { position: 0.7; color: Kit.pal.clear }
                GradientStop { position: 1; color: Kit.pal.sleeveShade }
            }
        }
    }
}
