import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred shadow of a rounded box filling this item, moving between
// fixed looks by `level`: look i at level i, the two nearest cross-faded in
// between. Each look is blurred once into a texture, made the first time it
// shows. A blur whose radius follows an animation builds and compiles new
// shaders on every frame, which on a software rasteriser costs many frames.
Item {
    id: root

    // Each look {inset, y, blur}: the box shrunk by inset on every side,
    // moved down by y, blurred by a radius of blur.
    property var looks: []
    property real level: 0
    property real corner: 0
    property int samples: 33
    property color color: "black"

    readonly property real clamped: Math.max(0, Math.min(looks.length - 1, level))

    Repeater {
        model: root.looks

        Item {
            id: look

            required property var modelData
            required property int index
            // The delegate reads the shadow's level unbound: a bound file would
            // make the look's piece a bound component, which Qt 6.4's Loader refuses.
            readonly property real weight: Math.max(0, 1 - Math.abs(root.clamped - look.index))  // qmllint disable unqualified
            // Once made, a look stays: making it again costs the blur's shaders.
            property bool made: false
            onWeightChanged: if (weight > 0) made = true
            Component.onCompleted: if (weight > 0) made = true

            anchors.fill: parent
            opacity: weight
            visible: weight > 0

            // Qt 6.4's Loader refuses a bound component: the look's piece
            // reads the look and the shadow unbound.
            // qmllint disable unqualified
            Loader {
                anchors.fill: parent
                active: look.made
                sourceComponent: Item {
                    Rectangle {
                        id: caster
                        anchors.fill: parent
                        anchors.margins: look.modelData.inset
                        radius: root.corner
                        color: "black"
                        visible: false
                    }
                    DropShadow {
                        anchors.fill: caster
                        source: caster
                        verticalOffset: look.modelData.y
                        radius: look.modelData.blur
                        samples: root.samples
                        cached: true
                        color: root.color
                        transparentBorder: true
                    }
                }
            }
        }
    }
}
