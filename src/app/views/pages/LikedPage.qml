import QtQuick
import Vozo

// The songs liked in the current source, paged in as the list nears its
// end; the placeholder until the first page, a failure with Retry, or a
// hint while none is liked.
Item {
    id: page
    objectName: "likedPage"
    readonly property bool ownScroll: true
    // Its list, for the player bar's mist over what lies below.
    readonly property Flickable scroller: list

    LikedView { id: view }

    TrackList {
        id: list
        objectName: "list"
        anchors.fill: parent
        visible: view.state === 0
        tracks: view.tracks
        glass: true
        scroll: App.router.pageScroll
        onScrolled: offset => App.router.pageScroll = offset
        Connections {
            target: App.router
            function onRouteChanged() { list.live = false }
        }
        // The list's footer: Qt 6.4's ListView refuses a bound one, so it reads
        // the page's ids unbound.
        // qmllint disable unqualified
        footer: PageFoot {
            width: list.width - list.leftMargin - list.rightMargin
            loading: view.loading
            more: view.more
            err: view.state === 0 ? view.err : ""
            flickable: list
            // Asked after the foot's bindings settle: the answer changes them.
            // Qt 6.4's qmllint takes Qt.callLater for a property.
            onLoadMore: Qt.callLater(view.loadMore)  // qmllint disable
        }
        // qmllint enable unqualified
    }
    TrackSkeleton {
        anchors.fill: parent
        visible: view.state === 1
        glass: true
    }
    LoadFailed {
        anchors.centerIn: parent
        visible: view.state === 2
        text: view.err
        onRetry: view.loadMore()
    }
    Text {
        objectName: "emptyHint"
        anchors.centerIn: parent
        visible: view.state === 3
        text: Kit.T("Songs you like will show here")
        font.pixelSize: Kit.type.bodyLarge
        color: Kit.pal.muted
    }
}
