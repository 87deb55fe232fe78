import QtQuick
import Vozo

// One album of the current source: hero and songs over its artwork, its
// placeholder while it loads, or the failure with Retry.
Item {
    id: page
    objectName: "albumPage"
    // The song list scrolls itself and keeps the page's offset.
    readonly property bool ownScroll: true
    // Its list, for the player bar's mist over what lies below.
    readonly property Flickable scroller: body.item ? (body.item as CollectionFrame).list : null

    AlbumView { id: album }

    Loader {
        id: body
        anchors.fill: parent
        active: album.state === 0
        // Qt 6.4's Loader refuses a bound component: the body reads the page's
        // ids unbound.
        // qmllint disable unqualified
        sourceComponent: CollectionFrame {
            id: frame
            title: album.name
            image: album.image
            tracks: album.tracks
            covers: false
            albumPage: true
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { frame.live = false }
            }
            hero: Component {
                AlbumHeader {
                    view: album
                }
            }
        }
        // qmllint enable unqualified
    }
    TrackSkeleton {
        objectName: "albumSkeleton"
        anchors.fill: parent
        visible: album.state === 1
        covers: false
        glass: true
        header: Component { PlaylistHeaderSkeleton {} }
    }
    Centered {
        anchors.fill: parent
        visible: album.state === 2
        message: album.err
        retry: () => album.retry()
    }
}
