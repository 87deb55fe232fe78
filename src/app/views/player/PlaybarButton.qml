pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// A 30-px round button of the player bar: a glyph when one is named,
// a faint disc on hover, and a press that shrinks it a little.
CircleButton {
    id: root

    property string glyph
    property real glyphSize: 15.5

    implicitWidth: 30
    implicitHeight: 30
    pressedScale: 0.88
    focusPolicy: Qt.NoFocus
    color: "white"
    background: Rectangle {
        radius: 15
        color: root.hovered ? Kit.pal.darkHoverStrong : "transparent"
        Behavior on color { ColorAnimation { duration: 140 } }
    }
    contentItem: Item {
        Icon {
            objectName: "glyph"
            anchors.centerIn: parent
            visible: root.glyph.length > 0
            width: root.glyphSize
            height: root.glyphSize
            name: root.glyph
            button: root
            color: root.color
            Behavior on color { ColorAnimation { duration: 140 } }
        }
    }
}
