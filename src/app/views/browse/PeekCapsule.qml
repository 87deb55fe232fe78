pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A 30-pixel capsule of the drawer: a small glyph and a label, filled or
// outlined, whose colours spring to their hover state and which shrinks a
// little while pressed.
T.AbstractButton {
    id: root

    property string glyph
    property int glyphSize: 12
    property string label
    property color fill: "transparent"
    property color hoverFill: Kit.pal.hover
    property color textColor: Kit.pal.text
    property bool outlined: true
    property int labelWeight: 500
    // Pressing shrinks it even under reduced motion.
    property bool alwaysPress: false

    implicitHeight: 30
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    spacing: 5
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: label
    Accessible.role: Accessible.Button
    scale: Number(press.value)

    MotionValue {
        id: press
        spring: 500
        bounce: 0.15
        target: root.pressed && (root.alwaysPress || !Kit.reduceMotion) ? 0.95 : 1.0
    }
    MotionValue {
        id: face
        spring: 500
        bounce: 0.15
        target: root.hovered ? root.hoverFill : root.fill
    }

    background: Rectangle {
        objectName: "capsule"
        radius: 15
        color: face.value
        border.width: root.outlined ? 1 : 0
        border.color: Kit.pal.line
    }

    contentItem: Row {
        spacing: root.spacing
        Icon {
            objectName: "glyph"
            anchors.verticalCenter: parent.verticalCenter
            width: root.glyphSize
            height: root.glyphSize
            name: root.glyph
            button: root
            color: root.textColor
        }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: Kit.type.small
            font.weight: root.labelWeight
            color: root.textColor
        }
    }
}
