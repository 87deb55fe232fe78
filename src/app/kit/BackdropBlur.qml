pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

// A frosted view of what lies beneath: the part of `source` that this item
// covers, blurred, cut to rounded corners and faded through an optional
// gradient mask. The source is a layer under this item, never one that holds
// it, or it would take its own picture.
Item {
    id: root

    // The item beneath whose picture is blurred.
    property Item source
    // The blur's radius in pixels.
    property real radius: 20
    property real cornerRadius: 0
    // Where the blur shows: opaque stops show it, clear ones let it fade.
    // None shows it evenly.
    property Gradient mask: null

    readonly property bool masked: mask !== null || cornerRadius > 0

    // This item's box in the source's coordinates. Ancestors may move
    // without telling this item, so the box is checked on every frame.
    property rect area: Qt.rect(0, 0, width, height)
    function follow() {
        if (!source || !visible)
            return
        const p = root.mapToItem(source, 0, 0)
        if (p.x !== area.x || p.y !== area.y || width !== area.width || height !== area.height)
            area = Qt.rect(p.x, p.y, width, height)
    }
    Component.onCompleted: follow()
    onWidthChanged: follow()
    onHeightChanged: follow()
    Connections {
        target: root.Window.window
        function onAfterAnimating() { root.follow() }
    }

    ShaderEffectSource {
        id: picture
        objectName: "backdropPicture"
        anchors.fill: parent
        sourceItem: root.source
        sourceRect: root.area
        live: true
        visible: false
    }
    FastBlur {
        id: blur
        objectName: "backdropBlur"
        anchors.fill: parent
        source: picture
        radius: root.radius
        // The edge pixels carry on past the box rather than fading to clear.
        transparentBorder: false
        visible: !root.masked
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        radius: root.cornerRadius
        color: "black"
        gradient: root.mask
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: blur
        maskSource: shape
        visible: root.masked
    }
}
