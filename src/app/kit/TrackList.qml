pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo.Kit

// The virtual song list: a ListView over a TrackListModel, reusing its
// 54-pixel rows, with the caller's header above and footer below. Once it
// has rows the list takes up the offset `scroll` (read once) and then tells
// each offset it moves to through `scrolled` while `live`, so that a caller
// that keeps the offset opens a rebuilt list where it was left.
ListView {
    id: list
    required property TrackListModel tracks
    property bool covers: true
    property bool glass: false
    // On an album's own page the album column goes.
    property bool albumPage: false
    // The height the floating header takes above the rows.
    property real topOffset: 52
    // The offset to open at, counted from the first row's top.
    property real scroll: 0
    // False once the caller's page is on its way out: it keeps quiet then.
    property bool live: true
    signal scrolled(real offset)
    readonly property var pad: Kit.trackListPadding(glass, Window.width > 0 ? Window.width : width, topOffset, 84)
    readonly property bool wideRows: Kit.albumColumn(Window.width > 0 ? Window.width : width, glass, albumPage)

    // Offsets count from the first row's top, margins aside.
    property bool placed: false
    function place() {
        if (placed || count === 0)
            return
        forceLayout()
        const most = Math.max(0, contentHeight + topMargin + bottomMargin - height)
        contentY = originY - topMargin + Math.min(scroll, most)
        placed = true
    }
    // Once the view has laid out its header and rows.
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    Component.onCompleted: Qt.callLater(place)  // qmllint disable
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    onCountChanged: Qt.callLater(place)  // qmllint disable
    onContentYChanged: if (placed && live) scrolled(contentY - originY + topMargin)

    model: tracks
    reuseItems: true
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    leftMargin: pad.left
    rightMargin: pad.right
    topMargin: pad.top
    bottomMargin: pad.bottom
    ScrollBar.vertical: ScrollBar {
        topPadding: list.topOffset
        bottomPadding: 84
    }

    delegate: TrackRow {
        width: list.width - list.leftMargin - list.rightMargin
        rows: list.tracks
        covers: list.covers
        glass: list.glass
        wide: list.wideRows
    }
}
