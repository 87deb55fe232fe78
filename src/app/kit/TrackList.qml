import QtQuick
import QtQuick.Controls
import Vozo

// The virtual song list: a ListView over a TrackListModel, reusing its
// 54-pixel rows, with the caller's header above and footer below. The page
// builds one list per route; the list reports its offset to App.pageScroll
// and, once it has rows, takes up the offset found there, so a list rebuilt
// for the same route (the main box comes back after the now-playing view)
// opens where it was left.
ListView {
    id: list
    required property TrackListModel tracks
    property bool covers: true
    property bool glass: false
    property bool albumPage: App.routePage === 6
    property real topOffset: App.routePage === 0 ? 88 : 52
    readonly property var pad: Kit.trackListPadding(glass, Window.width > 0 ? Window.width : width, topOffset, 84)
    readonly property bool wideRows: Kit.albumColumn(Window.width > 0 ? Window.width : width, glass, albumPage)

    // Offsets count from the first row's top, margins aside.
    property bool placed: false
    function place() {
        if (placed || count === 0)
            return
        forceLayout()
        const most = Math.max(0, contentHeight + topMargin + bottomMargin - height)
        contentY = originY - topMargin + Math.min(App.pageScroll, most)
        placed = true
    }
    // Once the view has laid out its header and rows.
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    Component.onCompleted: Qt.callLater(place)  // qmllint disable
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    onCountChanged: Qt.callLater(place)  // qmllint disable
    // Only while its route is shown: a list on its way out keeps quiet.
    property bool routeShown: true
    Connections {
        target: App
        function onRouteChanged() { list.routeShown = false }
    }
    onContentYChanged: if (placed && routeShown) App.pageScroll = contentY - originY + topMargin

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
