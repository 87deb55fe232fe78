import QtQuick
import QtQuick.Controls
import Vozo

// The virtual song list: a ListView over a TrackListModel, reusing its
// 54-pixel rows, with the caller's header above and footer below.
ListView {
    id: list
    required property TrackListModel tracks
    property bool covers: true
    property bool glass: false
    property bool albumPage: false
    property real topOffset: App.routePage === 0 ? 88 : 52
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
