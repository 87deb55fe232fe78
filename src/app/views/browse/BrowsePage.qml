import QtQuick
import Vozo

// A browse page of the current source: its rows under its header, kept on
// screen while it refreshes; the song skeleton while it first loads; the
// failure with Retry when that load failed.
Item {
    id: page
    objectName: "browsePage"
    readonly property bool ownScroll: true
    readonly property Flickable scroller: body.item as Flickable

    BrowseView { id: browseView }

    Loader {
        id: body
        anchors.fill: parent
        active: browseView.state === 0
        // Qt 6.4's Loader refuses a bound component: the body reads the page's
        // ids unbound.
        // qmllint disable unqualified
        sourceComponent: BrowseRows {
            id: rows
            rows: browseView.rows
            kindViews: App.browses.kindViews
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { rows.live = false }
            }
            headerContent: BrowseHeader {
                view: browseView
            }
            onSeeAll: id => App.browses.openBrowse(id)
            onOpenLink: id => App.browses.openBrowse(id)
            onOpenSection: section => App.browses.openSection(browseView.pageId, section)
            onOpenAlbum: id => App.libraryPages.openAlbum(id)
            onPlayAlbum: (id, shuffle) => App.libraryPages.playAlbumCard(id, shuffle)
            onOpenArtist: id => App.browses.openArtist(id)
            onPlaylistPlay: id => App.pageLoads.playlistPlay(App.sources.current, id)
            onPlaylistShuffle: id => App.pageLoads.playlistShuffle(App.sources.current, id)
            onPlaylistOpen: id => App.pageLoads.playlistOpen(id)
            onPlayStation: card => Radio.playStationCard(card)
            onPlayShow: id => Podcasts.playShowCard(id)
            onOpenShow: id => Podcasts.openShow(id)
        }
        // qmllint enable unqualified
    }
    TrackSkeleton {
        objectName: "browseSkeleton"
        anchors.fill: parent
        visible: browseView.state === 1
        covers: true
    }
    Centered {
        anchors.fill: parent
        visible: browseView.state === 2
        message: browseView.err
        retry: () => browseView.retry()
    }
}
