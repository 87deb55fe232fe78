pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A full-width outlined button of a detail dialog.
T.AbstractButton {
    id: button

    property string label

    width: parent ? parent.width : 0
    implicitHeight: 34
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    Accessible.role: Accessible.Button
    scale: feedback.value
    MotionValue {
        id: feedback
        motion: "softSpring"
        target: button.pressed && !Kit.reduceMotion ? 0.97 : 1
    }
    background: Rectangle {
        radius: 17
        color: button.hovered ? Kit.pal.hover : Kit.pal.bg
        border.width: 1
        border.color: Kit.pal.line
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    contentItem: Text {
        text: button.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Kit.type.body
        font.weight: 500
        color: Kit.pal.text
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
