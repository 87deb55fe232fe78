import QtQuick

// A Gaussian blur of a texture in two cheap passes, across then down, for
// an item's layer.effect: `source` is the layer. The Gaussian's spread is a
// third of `radius`; the taps lie half a spread apart.
Item {
    id: root

    property var source
    property real radius: 0
    readonly property real tap: radius / 6

    ShaderEffect {
        id: across
        anchors.fill: parent
        visible: false
        property var source: root.source
        property var mask: root.source
        property point delta: Qt.point(root.width > 0 ? root.tap / root.width : 0, 0)
        property real masking: 0
        property color fill: "transparent"
        fragmentShader: "qrc:/vozo/kit/backdrop_blur.frag.qsb"
    }
    ShaderEffectSource {
        id: acrossPicture
        anchors.fill: parent
        sourceItem: across
        smooth: true
        visible: false
    }
    ShaderEffect {
        anchors.fill: parent
        property var source: acrossPicture
        property var mask: acrossPicture
        property point delta: Qt.point(0, root.height > 0 ? root.tap / root.height : 0)
        property real masking: 0
        property color fill: "transparent"
        fragmentShader: "qrc:/vozo/kit/backdrop_blur.frag.qsb"
    }
}
