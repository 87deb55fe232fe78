import QtQuick
import Vozo

// One playlist of the current source: hero and songs over the blurred
// artwork, its placeholder while it loads, or the failure with Retry.
Item {
    id: page
    objectName: "playlistPage"
    // The song list scrolls itself and keeps the page's offset.
    readonly property bool ownScroll: true

    PlaylistView { id: playlist }

    Loader {
        anchors.fill: parent
        active: playlist.state === 0
        // Qt 6.4's Loader refuses a bound component: the body reads the page's
        // ids unbound.
        // qmllint disable unqualified
        sourceComponent: Item {
            // The artwork behind the page: a tiny decode stretched over it
            // reads as a blur.
            Image {
                objectName: "collection-backdrop"
                anchors.fill: parent
                visible: playlist.image !== ""
                source: playlist.image === "" ? "" : "image://art/" + encodeURIComponent(playlist.image)
                sourceSize.width: 24
                sourceSize.height: 24
                fillMode: Image.PreserveAspectCrop
                smooth: true
                asynchronous: true
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: Kit.stopColour("collectionFade", 0, Kit.dark) }
                    GradientStop { position: 0.72; color: Kit.stopColour("collectionFade", 1, Kit.dark) }
                    GradientStop { position: 1; color: Kit.stopColour("collectionFade", 2, Kit.dark) }
                }
            }
            TrackList {
                id: songList
                objectName: "list"
                anchors.fill: parent
                tracks: playlist.tracks
                glass: true
                scroll: App.router.pageScroll
                onScrolled: offset => App.router.pageScroll = offset
                Connections {
                    target: App.router
                    function onRouteChanged() { songList.live = false }
                }
                header: Item {
                    width: ListView.view ? ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin : 0
                    height: hero.implicitHeight
                    PlaylistHeader {
                        id: hero
                        x: 12
                        width: parent.width - 24
                        view: playlist
                    }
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
