import QtQuick
import Vozo

// One artist of the current source: its songs as a song list or its albums
// as a grid, chosen by the header's switch; its placeholder while it loads,
// or the failure with Retry.
Item {
    id: page
    objectName: "artistPage"
    readonly property bool ownScroll: true
    // Its list, for the player bar's mist over what lies below.
    readonly property Flickable scroller: body.item as Flickable

    ArtistView { id: artist }

    Loader {
        id: body
        anchors.fill: parent
        active: artist.state === 0
        // Qt 6.4's Loader refuses a bound component: the bodies read the
        // page's ids unbound.
        // qmllint disable unqualified
        sourceComponent: artist.albumsView ? albumsView : songsView
    }
    Component {
        id: songsView
        TrackList {
            id: songList
            objectName: "list"
            tracks: artist.tracks
            covers: true
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { songList.live = false }
            }
            header: Item {
                width: ListView.view ? ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin : 0
                height: songsHeader.implicitHeight
                ArtistHeader {
                    id: songsHeader
                    x: 12
                    width: parent.width - 24
                    view: artist
                }
            }
        }
    }
    Component {
        id: albumsView
        ScrollPage {
            id: grid
            objectName: "albumGrid"
            model: artist.albums
            cacheBuffer: 0
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { grid.live = false }
            }
            header: ArtistHeader {
                width: grid.columnWidth
                view: artist
            }
            delegate: AlbumCardRow {
                width: grid.columnWidth
                onPlayAsked: (id, shuffle) => App.libraryPages.playAlbumCard(id, shuffle)
                onOpenAsked: id => App.libraryPages.openAlbum(id)
            }
            footer: EmptyHint {
                width: grid.columnWidth
                visible: !artist.hasAlbums
                height: visible ? implicitHeight : 0
                text: Kit.T("No albums", Kit.language)
            }
        }
    }
    // qmllint enable unqualified
    TrackSkeleton {
        objectName: "artistSkeleton"
        anchors.fill: parent
        visible: artist.state === 1
        covers: true
        header: Component { ArtistHeaderSkeleton {} }
    }
    Centered {
        anchors.fill: parent
        visible: artist.state === 2
        message: artist.err
        retry: () => artist.retry()
    }
}
