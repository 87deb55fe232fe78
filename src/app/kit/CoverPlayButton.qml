pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// The round play button over a cover's bottom-right corner, hanging a little
// past it. It shows while the card is hovered; hidden, it lets the pointer
// through to the cover.
T.AbstractButton {
    id: root

    property bool shown
    property string title

    signal play()

    width: 42
    height: 42
    anchors.right: parent.right
    anchors.rightMargin: -6
    anchors.bottom: parent.bottom
    anchors.bottomMargin: -3
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    enabled: shown
    Accessible.name: Kit.T("Play", Kit.language) + " " + title
    Accessible.role: Accessible.Button
    opacity: fade.value
    scale: pose.value
    transform: Translate { y: root.shown ? 0 : 5 }

    MotionValue {
        id: fade
        duration: 220
        ease: [0.22, 1, 0.36, 1]
        target: root.shown ? 1 : 0
    }
    MotionValue {
        id: pose
        duration: 220
        ease: [0.22, 1, 0.36, 1]
        target: root.pressed ? 0.93 : !root.shown ? 0.82 : root.hovered ? 1.07 : 1
    }

    // The shadow is a picture blurred once for every button: a drop shadow
    // compiled a blur program of its own for its radius.
    background: Item {
        BoxShadow {
            anchors.fill: parent
            offsetY: 4
            blur: 12
            reach: 12
            corner: 13
            color: Kit.pal.coverPlayShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: 13
            color: Kit.pal.coverPlayFill
        }
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 1
            width: 14
            height: 14
            name: "play"
            button: root
            color: Kit.pal.coverPlayGlyph
        }
    }

    onClicked: root.play()
}
