pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A pill: an optional icon and a label on a filled capsule whose hover colour
// comes from its fill. The fill is named as a colour pair: a palette field
// ("subtle"), a package colour ("headerGlass") or "#light/#dark".
T.AbstractButton {
    id: root

    // The icon's name; empty shows the label alone.
    property string glyph
    property string label
    property string fill: "button"
    property color textColor: Kit.pal.onButton

    implicitHeight: 36
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    topPadding: 0
    bottomPadding: 0
    leftPadding: 18
    rightPadding: 18
    spacing: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    Accessible.role: Accessible.Button
    scale: feedback.value

    MotionValue {
        id: feedback
        objectName: "feedback"
        motion: "softSpring"
        target: root.pressed && !Kit.reduceMotion ? 0.96 : 1
    }

    background: Rectangle {
        objectName: "capsule"
        radius: height / 2
        color: root.hovered ? Kit.pillHover(root.fill, Kit.dark) : Kit.colour(root.fill, Kit.dark)
    }

    contentItem: Row {
        spacing: root.spacing
        Icon {
            objectName: "glyph"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            visible: root.glyph !== ""
            name: root.glyph
            button: root
            color: root.textColor
        }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font.pixelSize: Kit.type.bodyLarge
            font.weight: 600
            color: root.textColor
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }
}
