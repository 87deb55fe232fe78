pragma ComponentBehavior: Bound
import QtQuick

// Cuts what it holds to its own rectangle with rounded corners. The held
// items go through one texture of this item's size only while the corners
// are round, and the corners are cut by a distance test in one pass: no
// second texture for a mask, which on a software rasteriser costs a whole
// window of pixels a frame.
Item {
    id: root

    // Whether to clip at all; the radius counts only while clipping.
    property bool clipping: true
    property real radius: 0
    // Where the held items' origin sits in this item, and their box.
    property point origin: Qt.point(0, 0)
    property alias contentWidth: inner.width
    property alias contentHeight: inner.height
    default property alias held: inner.data

    readonly property real r: clipping ? Math.max(0, Math.min(radius, width / 2, height / 2)) : 0
    readonly property bool round: r > 0.5

    clip: clipping
    layer.enabled: round
    layer.effect: ShaderEffect {
        property size box: Qt.size(root.width, root.height)
        property point offset: Qt.point(0, 0)
        property size span: Qt.size(root.width, root.height)
        property real radius: root.r
        fragmentShader: "qrc:/vozo/kit/round_clip.frag.qsb"
    }

    Item {
        id: inner
        x: root.origin.x
        y: root.origin.y
    }
}
