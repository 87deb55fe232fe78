pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A round glyph button of the header: its fill, hover fill and edge are the
// caller's, it shrinks a little while pressed and tells its label as tooltip
// and accessible name. No focus ring.
IconButton {
    id: root

    property color fill: "transparent"
    property color hoverFill: Kit.pal.hover
    property color edge: "transparent"

    objectName: label
    pressedScale: 0.94
    // A button leaving its window (its page going) while hovered opens no
    // tip. A source's navigation names its buttons: the tip shows them as typed.
    PlainTip {
        id: tip
        visible: root.hovered && root.label !== "" && root.Window.window !== null
        delay: 600
        text: root.label
    }
    // A button going while its tip waits calls the wait off, so the tip
    // never opens with no window to open in.
    Component.onDestruction: tip.visible = false

    background: Rectangle {
        objectName: "face"
        radius: width / 2
        color: root.hovered ? root.hoverFill : root.fill
        border.width: root.edge.a > 0 ? 1 : 0
        border.color: root.edge
    }
}
