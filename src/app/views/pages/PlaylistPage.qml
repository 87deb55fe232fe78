import QtQuick
import Vozo

// One playlist of the current source: hero and songs over the blurred
// artwork, its placeholder while it loads, or the failure with Retry.
Item {
    id: page
    objectName: "playlistPage"
    // The song list scrolls itself and keeps the page's offset.
    readonly property bool ownScroll: true
    // Its list, for the player bar's mist over what lies below.
    readonly property Flickable scroller: body.item ? (body.item as CollectionFrame).list : null

    PlaylistView { id: playlist }

    Loader {
        id: body
        anchors.fill: parent
        active: playlist.state === 0
        // Qt 6.4's Loader refuses a bound component: the body reads the page's
        // ids unbound.
        // qmllint disable unqualified
        sourceComponent: CollectionFrame {
            id: frame
            title: playlist.name
            image: playlist.image
            tracks: playlist.tracks
            covers: true
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { frame.live = false }
            }
            hero: Component {
                PlaylistHeader {
                    view: playlist
                }
            }
        }
        // qmllint enable unqualified
    }
    TrackSkeleton {
        anchors.fill: parent
        visible: playlist.state === 1
        glass: true
        header: Component { PlaylistHeaderSkeleton {} }
    }
    LoadFailed {
        anchors.centerIn: parent
        visible: playlist.state === 2
        text: playlist.err
        onRetry: playlist.retry()
    }
}
