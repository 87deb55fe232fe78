import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Vozo
import Vozo.Kit

// A round frosted button of the player bar: shadow, blurred backdrop and
// capsule; it grows a little under the pointer and shrinks when pressed.
T.AbstractButton {
    id: root

    property real radius: 25
    property Item backdrop: null
    property color shadowColor
    property color fill
    property color rim
    property string label
    property real hoverScale: 1.03
    property real pressedScale: 0.96
    default property alias data: face.data

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: label
    Accessible.role: Accessible.Button
    scale: press.value
    MotionValue {
        id: press
        duration: 180
        target: Kit.reduceMotion ? 1 : root.pressed ? root.pressedScale : root.hovered ? root.hoverScale : 1
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    background: Item {
        RectangularGlow {
            anchors.fill: parent
            anchors.topMargin: 9
            anchors.bottomMargin: -9
            glowRadius: 11
            cornerRadius: root.radius + 11
            color: root.shadowColor
        }
        BackdropBlur {
            anchors.fill: parent
            source: root.backdrop
            radius: 24
            cornerRadius: root.radius
        }
        FrostedCapsuleItem {
            anchors.fill: parent
            radius: root.radius
            topHighlight: 0.09
            bottomHighlight: 0.01
            fill: root.fill
            rim: root.rim
        }
    }
    // The piece carries ids, so it is made at once, not deferred.
    contentItem: Item { id: face }  // qmllint disable
}
