import QtQuick
import Vozo

// The home page of the current source: its feed under the greeting; or
// the greeting with recent songs and playlists (or their skeleton); or the
// feed's error with Retry; or the empty home.
Item {
    id: page

    objectName: "homePage"
    implicitHeight: body.item ? (body.item as Item).implicitHeight : 0
    // The feed scrolls itself and keeps the page's offset; the other bodies
    // ride the window's scroller.
    readonly property bool ownScroll: homeModel.shows === "feed"
    // The list that scrolls the page, for the player bar's watch.
    readonly property Flickable scroller: ownScroll && body.item ? body.item as Flickable : null

    HomeModel {
        id: homeModel
    }

    Loader {
        id: body
        width: page.width
        height: page.ownScroll ? page.height : implicitHeight
        sourceComponent: homeModel.shows === "feed" ? feed
                       : homeModel.shows === "error" ? failed
                       : homeModel.shows === "empty" ? empty
                       : scroll
    }

    // The bodies below are loaded, and Qt 6.4's Loader refuses a bound
    // component: they read the page's ids unbound.
    // qmllint disable unqualified
    Component {
        id: feed
        BrowseRows {
            id: rows
            topInset: 88
            rows: homeModel.rows
            kindViews: App.browses.kindViews
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { rows.live = false }
            }
            headerContent: HomeHello {
                dateLine: homeModel.dateLine
                hello: homeModel.hello
            }
            onSeeAll: id => App.browses.openBrowse(id)
            onOpenLink: id => App.browses.openBrowse(id)
            onOpenSection: section => App.browses.openSection("", section)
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
    }

    Component {
        id: scroll
        Item {
            implicitHeight: column.implicitHeight + 100 + 132
            PaperWrap {
                id: column
                y: 100
                HomeHello {
                    dateLine: homeModel.dateLine
                    hello: homeModel.hello
                }
                Loader {
                    width: parent.width
                    active: homeModel.skeleton
                    visible: active
                    sourceComponent: HomeSkeleton {
                        width: column.width
                        hero: homeModel.canHome
                    }
                }
                Text {
                    visible: !homeModel.skeleton && homeModel.recentCount > 0
                    text: Kit.T("Recently Played", Kit.language)
                    bottomPadding: 8
                    font.pixelSize: Kit.type.section
                    font.weight: 700
                    font.letterSpacing: -0.3
                    color: Kit.pal.text
                }
                Column {
                    objectName: "recentRows"
                    visible: !homeModel.skeleton && homeModel.recentCount > 0
                    x: -12
                    width: parent.width + 24
                    Repeater {
                        model: homeModel.skeleton ? null : homeModel.recent
                        TrackRow {
                            width: parent.width
                            rows: homeModel.recent
                        }
                    }
                }
                DashedDivider {
                    objectName: "homeDivider"
                    visible: !homeModel.skeleton && homeModel.recentCount > 0 && homeModel.playlists.length > 0
                    height: visible ? 22 + 1 + 10 : 0
                    colour: "line"
                }
                Text {
                    visible: !homeModel.skeleton && homeModel.playlists.length > 0
                    text: Kit.T("Playlists", Kit.language)
                    topPadding: 8
                    bottomPadding: 14
                    font.pixelSize: Kit.type.section
                    font.weight: 700
                    font.letterSpacing: -0.3
                    color: Kit.pal.text
                }
                PlaylistGrid {
                    objectName: "playlistGrid"
                    visible: !homeModel.skeleton
                    width: parent.width
                    entries: homeModel.skeleton ? [] : homeModel.playlists
                    onPlay: playlist => App.pageLoads.playlistPlay(App.sources.current, playlist.id)
                    onShuffle: playlist => App.pageLoads.playlistShuffle(App.sources.current, playlist.id)
                    onOpen: playlist => App.pageLoads.playlistOpen(playlist.id)
                }
            }
        }
    }

    Component {
        id: failed
        Item {
            implicitHeight: 560
            Column {
                anchors.centerIn: parent
                spacing: 12
                Text {
                    objectName: "homeError"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: homeModel.error
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.bodyLarge
                    color: Kit.pal.muted
                }
                PillButton {
                    objectName: "retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: Kit.T("Retry", Kit.language)
                    onClicked: homeModel.retry()
                }
            }
        }
    }

    Component {
        id: empty
        EmptyHome {
            home: homeModel
        }
    }
    // qmllint enable unqualified
}
