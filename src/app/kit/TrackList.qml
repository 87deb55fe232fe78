pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo.Kit

// The virtual song list: a KeptList over a TrackListModel, reusing its
// 54-pixel rows, with the caller's header above and footer below; the list
// keeps the caller's offset across rebuilds (see KeptList).
KeptList {
    id: list
    required property TrackListModel tracks
    property bool covers: true
    property bool glass: false
    // On an album's own page the album column goes.
    property bool albumPage: false
    // The height the floating header takes above the rows.
    property real topOffset: 52
    readonly property var pad: Kit.trackListPadding(glass, Window.width > 0 ? Window.width : width, topOffset, 84)
    readonly property bool wideRows: Kit.albumColumn(Window.width > 0 ? Window.width : width, glass, albumPage)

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
