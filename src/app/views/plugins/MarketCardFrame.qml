pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The frame of an installed card: a hover border, an accent ring while the
// card is the one just installed, dimmed while its source is off.
Item {
    id: frame

    required property Library library
    property bool bright: true
    readonly property bool hovered: hover.hovered
    default property alias content: body.data

    implicitHeight: body.implicitHeight + 36
    opacity: bright ? 1 : 0.62

    HoverHandler { id: hover }
    MotionValue {
        id: glowing
        duration: 240
        ease: [0.33, 1, 0.68, 1]
        target: App.pluginPage.marked === frame.library.id ? 1 : 0
    }
    readonly property real glow: Number(glowing.value)

    // The ring: an unblurred spread of 3 × glow in the accent colour.
    Rectangle {
        objectName: "ring"
        visible: frame.glow > 0.001
        anchors.fill: parent
        anchors.margins: -3 * frame.glow
        radius: 16 + 3 * frame.glow
        color: Qt.rgba(Kit.pal.accent.r, Kit.pal.accent.g, Kit.pal.accent.b, Kit.pal.accent.a * 0.16 * frame.glow)
    }
    Rectangle {
        objectName: "cardFill"
        anchors.fill: parent
        radius: 16
        color: Kit.pal.marketCardSurface
        border.width: 1
        border.color: frame.glow > 0.001 ? Qt.tint(Kit.pal.line, Qt.rgba(Kit.pal.accent.r, Kit.pal.accent.g, Kit.pal.accent.b, frame.glow))
                                         : frame.hovered ? Kit.pal.marketCardEdge : Kit.pal.line
    }
    Column {
        id: body
        x: 18
        y: 18
        width: frame.width - 36
        spacing: 14
    }
}
