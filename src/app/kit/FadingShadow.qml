import QtQuick
import Vozo.Kit

// The blurred shadow of a rounded box filling this item, moving between
// fixed looks by `level`: look i at level i, the two nearest cross-faded in
// between. Each look is a picture blurred once and shared by every shadow of
// that look and size, so shadows that move or fade blur nothing again.
Item {
    id: root

    // Each look {inset, y, blur}: the box shrunk by inset on every side,
    // moved down by y, blurred by a radius of blur.
    property var looks: []
    property real level: 0
    property real corner: 0
    // As the graphical effects count them: the blur reaches samples / 2 pixels.
    property int samples: 33
    property color color: "black"
    // The corner radius of an opaque box over the whole item, which hides the
    // shadow's middle; negative while nothing does (or it is see-through).
    property real covered: -1

    readonly property real clamped: Math.max(0, Math.min(looks.length - 1, level))

    Repeater {
        model: root.looks

        BoxShadow {
            id: look

            required property var modelData
            required property int index
            // The delegate reads the shadow's level unbound, as the other
            // delegates of the kit do.
            readonly property real weight: Math.max(0, 1 - Math.abs(root.clamped - look.index))  // qmllint disable unqualified

            anchors.fill: parent
            opacity: weight
            visible: weight > 0
            inset: modelData.inset
            offsetY: modelData.y
            blur: modelData.blur
            reach: Math.floor(root.samples / 2)  // qmllint disable unqualified
            corner: root.corner  // qmllint disable unqualified
            color: root.color  // qmllint disable unqualified
            covered: root.covered  // qmllint disable unqualified
        }
    }
}
