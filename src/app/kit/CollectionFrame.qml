import QtQuick
import Vozo.Kit

// A collection page (a playlist, an album): the tinted backdrop of its
// artwork behind the glass song list, with the caller's hero as the list's
// header. The list keeps the caller's offset (see KeptList).
Item {
    id: root
    property string title
    property string image
    required property TrackListModel tracks
    property bool covers: false
    property bool albumPage: false
    property Component hero
    property real scroll: 0
    property bool live: true
    // The artwork cache; none for the application's.
    property QtObject cache
    signal scrolled(real offset)
    readonly property alias list: songList

    CollectionBackdrop {
        title: root.title
        image: root.image
        cache: root.cache
    }
    TrackList {
        id: songList
        objectName: "list"
        anchors.fill: parent
        tracks: root.tracks
        covers: root.covers
        albumPage: root.albumPage
        glass: true
        scroll: root.scroll
        live: root.live
        onScrolled: offset => root.scrolled(offset)
        header: Item {
            width: ListView.view ? ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin : 0
            height: heroLoader.implicitHeight
            Loader {
                id: heroLoader
                x: 12
                width: parent.width - 24
                // The header is made by the list, outside this file's scope.
                sourceComponent: root.hero  // qmllint disable unqualified
            }
        }
    }
}
