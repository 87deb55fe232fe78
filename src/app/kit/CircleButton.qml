pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A round button: a circle of size + 16 that shows a grey disc while hovered
// and springs to a smaller scale while pressed. The caller fills it and
// handles its clicks.
T.AbstractButton {
    id: root

    property real size: 16
    property color color: Kit.pal.text
    property string label
    // The scale while pressed; none under reduced motion.
    property real pressedScale: 0.88

    implicitWidth: size + 16
    implicitHeight: size + 16
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    Accessible.role: Accessible.Button
    scale: feedback.value

    MotionValue {
        id: feedback
        objectName: "feedback"
        motion: "softSpring"
        target: root.pressed && !Kit.reduceMotion ? root.pressedScale : 1
    }

    background: Rectangle {
        radius: width / 2
        color: root.hovered ? Kit.pal.circleHover : "transparent"
    }
}
