import QtQuick
import Qt5Compat.GraphicalEffects

// Frosted glass: a blurred copy of the layer beneath, clipped to rounded
// corners and, when a mask gradient is given, faded by its alpha. The
// source must never hold this item, or it would blur its own picture.
Item {
    id: root

    // The layer beneath.
    property Item source: null
    // The part of the source behind this item, in the source's
    // coordinates; by default where this item lies over it, taken again
    // whenever this item moves or resizes.
    property rect sourceRect: source ? beneath(x, y, width, height) : Qt.rect(0, 0, 0, 0)
    property real blurRadius: 24
    property real radius: 0
    // Where the gradient's alpha falls, the blur fades out (vertical).
    property Gradient maskGradient: null

    // Takes this item's place as arguments so that the binding follows it.
    function beneath(px: real, py: real, w: real, h: real): rect {
        return root.mapToItem(root.source, 0, 0, w, h)
    }

    ShaderEffectSource {
        id: grab
        anchors.fill: parent
        sourceItem: root.source
        sourceRect: root.sourceRect
        visible: false
    }
    FastBlur {
        id: blur
        anchors.fill: parent
        source: grab
        radius: root.blurRadius
        visible: false
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        radius: root.radius
        gradient: root.maskGradient
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: blur
        maskSource: shape
        visible: root.source !== null && root.width > 0 && root.height > 0
    }
}
