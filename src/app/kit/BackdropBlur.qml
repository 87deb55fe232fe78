pragma ComponentBehavior: Bound
import QtQuick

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
    // What lies under the source where it is clear, as a layer of a page
    // over its window's background: the source is blurred over it. Without
    // it, a source of text on nothing blurs into a faint haze through which
    // the sharp text beneath shows.
    property color fill: "transparent"
    // Whether the picture follows every change of the source by itself. A
    // live picture notices a change only while the window draws it, and then
    // asks for another frame: a source that moves on a beat of its own turns
    // this off and calls refresh() on each beat, so each beat draws once.
    property bool live: true
    // For a still page under a dialog, unmasked: the picture is taken once,
    // blurred both ways at the shrunk size and kept in a texture of that
    // size, drawn stretched. Every pass then fills a fraction of the
    // window's pixels, and while the dialog moves only the kept texture is
    // drawn. refresh() takes it again.
    property bool kept: false
    // A kept picture being taken: asked for and not yet drawn.
    readonly property bool taking: root.asked || root.due
    property bool asked: false
    // refresh(), on the frame after the next one: a picture taken in a
    // dialog's opening frame would double that frame, in which the page
    // beneath still shows through all but a few hundredths. The frame after
    // is told by its preparation, not by a swap: while the window draws
    // without pause, the next swap is often of the frame already under way,
    // drawn before the dialog showed.
    readonly property bool due: root.framesToWait > 0
    property int framesToWait: 0
    function refreshAfterFrame() {
        root.framesToWait = 2
    }
    Connections {
        target: root.Window.window
        enabled: root.due
        function onAfterAnimating() {
            root.framesToWait -= 1
            if (root.framesToWait > 0)
                root.Window.window.update()
            else
                root.refresh()
        }
    }
    // A kept picture is first taken by refresh(): a layer takes its picture
    // the first time it is drawn, which would take it twice on a dialog's
    // first opening, once in its opening frame.
    property bool held: root.kept
    function refresh() {
        root.held = false
        if (root.kept) {
            root.follow()
            root.asked = true
        }
        picture.scheduleUpdate()
        acrossPicture.scheduleUpdate()
        keptPicture.scheduleUpdate()
    }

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
        enabled: !root.kept
        function onAfterAnimating() { root.follow() }
    }

    // The picture is taken at a fraction of the size, as much as the blur
    // hides, then blurred across at that size and down at full size with
    // the mask: two short passes where a software rasteriser would
    // otherwise fill the strip many times over. A kept picture is taken at
    // half size or less: it is blurred down at that size too, and stretched.
    property int shrink: Math.max(kept ? 2 : 1, Math.min(4, Math.round(radius / 8)))
    // The Gaussian's spread is a third of the radius; the taps lie half a
    // spread apart.
    readonly property real tap: radius / 6

    ShaderEffectSource {
        id: picture
        objectName: "backdropPicture"
        anchors.fill: parent
        sourceItem: root.held ? null : root.source
        sourceRect: root.area
        textureSize.width: Math.max(1, Math.ceil(root.width / root.shrink))
        textureSize.height: Math.max(1, Math.ceil(root.height / root.shrink))
        smooth: true
        live: root.live
        visible: false
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        radius: root.cornerRadius
        color: "black"
        gradient: root.mask
        visible: false
    }
    // Drawn only for a mask: unmasked, it would be a full-size picture of
    // nothing taken with every refresh, the first one on the frame that
    // shows a dialog.
    ShaderEffectSource {
        id: shapePicture
        anchors.fill: parent
        sourceItem: root.masked ? shape : null
        visible: false
    }
    ShaderEffect {
        id: across
        width: picture.textureSize.width
        height: picture.textureSize.height
        visible: false
        property var source: picture
        property var mask: shapePicture
        property point delta: Qt.point(root.width > 0 ? root.tap / root.width : 0, 0)
        property real masking: 0
        property color fill: "transparent"
        fragmentShader: "qrc:/vozo/kit/backdrop_blur.frag.qsb"
    }
    ShaderEffectSource {
        id: acrossPicture
        width: across.width
        height: across.height
        sourceItem: across
        smooth: true
        live: root.live
        visible: false
    }
    ShaderEffect {
        id: down
        objectName: "backdropBlur"
        width: root.kept ? picture.textureSize.width : root.width
        height: root.kept ? picture.textureSize.height : root.height
        visible: !root.kept
        property var source: acrossPicture
        property var mask: shapePicture
        property point delta: Qt.point(0, root.height > 0 ? root.tap / root.height : 0)
        property real masking: root.masked ? 1 : 0
        property color fill: root.fill
        fragmentShader: "qrc:/vozo/kit/backdrop_blur.frag.qsb"
    }
    ShaderEffectSource {
        id: keptPicture
        objectName: "keptBackdrop"
        anchors.fill: parent
        sourceItem: root.kept && !root.held ? down : null
        visible: root.kept
        textureSize: picture.textureSize
        smooth: true
        live: false
        onScheduledUpdateCompleted: root.asked = false
    }
}
