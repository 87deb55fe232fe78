import QtQuick
import Vozo

// The albums the user saved in the current source, in a grid that builds
// only the rows in view, with the paging foot below.
ScrollPage {
    id: page
    objectName: "savedAlbumsPage"
    readonly property bool ownScroll: true
    // Itself, for the player bar's mist over what lies below.
    readonly property Flickable scroller: page

    SavedAlbumsView { id: saved }

    model: saved.albums
    // Rows are made as they come into view: thousands of albums cost only
    // the rows shown.
    cacheBuffer: 0
    scroll: App.router.pageScroll
    onScrolled: offset => App.router.pageScroll = offset
    Connections {
        target: App.router
        function onRouteChanged() { page.live = false }
    }
    // The list's header, rows and foot read the page's ids unbound.
    // qmllint disable unqualified
    header: Heading {
        width: page.columnWidth
        title: HeaderViews.builtinTitle("savedAlbums")
    }
    delegate: AlbumCardRow {
        width: page.columnWidth
        onPlayAsked: (id, shuffle) => App.libraryPages.playAlbumCard(id, shuffle)
        onOpenAsked: id => App.libraryPages.openAlbum(id)
    }
    footer: Column {
        width: page.columnWidth
        EmptyHint {
            width: parent.width
            visible: saved.loaded && saved.albums.albums === 0
            text: Kit.T("Albums you save will show here", Kit.language)
        }
        PageFoot {
            width: parent.width
            flickable: page
            loading: saved.loading
            more: saved.more
            err: saved.err
            // Asked after the foot's bindings settle: the answer changes them.
            // Qt 6.4's qmllint takes Qt.callLater for a property.
            onLoadMore: Qt.callLater(saved.loadMore)  // qmllint disable
        }
    }
    // qmllint enable unqualified
}
