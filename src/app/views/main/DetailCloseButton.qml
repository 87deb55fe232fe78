pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The Close button of the window-control strip: translucent over a
// collection page's coloured backdrop, in the sidebar's colours elsewhere.
HeaderButton {
    id: root

    property bool collection: false

    objectName: "detail-close"
    // A map until the state is typed: qmllint cannot see its keys.
    label: HeaderViews.texts.close  // qmllint disable
    glyph: "x"
    size: 14
    implicitWidth: 30
    implicitHeight: 30
    color: collection ? Kit.pal.closeGlyph : Kit.pal.muted
    fill: collection ? Kit.pal.closeFill : Kit.pal.sidebar
    hoverFill: collection ? Kit.pal.closeFillHover : Kit.pal.hover
    edge: collection ? Kit.pal.closeBorder : Kit.pal.barLine
    onClicked: HeaderViews.close()
}
