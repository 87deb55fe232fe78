pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The Close button of the window-control strip: translucent over a
// collection page's coloured backdrop, in the sidebar's colours elsewhere.
HeaderButton {
    id: root

    property bool collection: false

    objectName: "detail-close"
    label: HeaderViews.texts.close
    glyph: "x"
    size: 14
    implicitWidth: 30
    implicitHeight: 30
    color: { Kit.dark; return collection ? Kit.colour("closeGlyph") : Kit.pal.muted }
    fill: { Kit.dark; return collection ? Kit.colour("closeFill") : Kit.pal.sidebar }
    hoverFill: { Kit.dark; return collection ? Kit.colour("closeFillHover") : Kit.pal.hover }
    edge: { Kit.dark; return collection ? Kit.colour("closeBorder") : Kit.pal.barLine }
    onClicked: HeaderViews.close()
}
