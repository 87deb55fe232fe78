pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The body of the peek drawer, for the target and depth on screen: the top
// bar (back, the kind, open as a page, close) over the artist or album, its
// placeholder while it loads, or the failure with Retry. It stays for every
// target: a new one fills it and starts it at the top.
Item {
    id: view
    objectName: "peekBody"

    readonly property string kind: body.kind
    readonly property int depth: App.peek.depth

    PeekBody {
        id: body
    }
    // Filled only while the drawer is open: built ahead, closed, it holds
    // no content, and one closed since keeps its last target as it was.
    function follow() {
        if (!App.peek.open)
            return
        body.show(App.peek.sourceID, App.peek.kind, App.peek.targetId)
        // The artist's content is made ahead of the first target, which is
        // mostly one: an album in its place is made when one is shown.
        const file = body.kind === "album" ? "PeekAlbumContent.qml" : "PeekArtistContent.qml"
        if (content.file !== file) {
            content.file = file
            content.setSource(file, { body: body })
        }
    }
    Component.onCompleted: follow()
    Connections {
        target: App.peek
        function onBodyKeyChanged() { view.follow() }
        function onOpenChanged() { view.follow() }
    }

    Item {
        id: topbar
        objectName: "peek-topbar"
        width: parent.width
        height: 14 + 28 + 8

        Row {
            x: 20
            y: 14
            height: 28
            spacing: 6
            HeaderButton {
                objectName: "peek-back"
                visible: view.depth > 0
                implicitWidth: 28
                implicitHeight: 28
                pressedScale: 0.92
                glyph: "chevron-left"
                size: 15
                color: Kit.pal.text
                label: Kit.T("Back", Kit.language)
                onClicked: App.peek.popPeek()
            }
            Text {
                objectName: "peekEyebrow"
                anchors.verticalCenter: parent.verticalCenter
                // A fixed label of the drawer, the same in every language.
                text: Kit.T(view.kind === "artist" ? "Artist" : "Album", Kit.language).toUpperCase()
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.caption
                font.weight: 500
                font.letterSpacing: 0.8
                color: Kit.pal.muted
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 14
            spacing: 4
            HeaderButton {
                objectName: "peek-expand"
                implicitWidth: 28
                implicitHeight: 28
                pressedScale: 0.92
                glyph: "arrow-right"
                size: 14
                color: Kit.pal.muted
                label: Kit.T("Open", Kit.language)
                onClicked: body.openAsPage()
            }
            HeaderButton {
                objectName: "peek-close"
                implicitWidth: 28
                implicitHeight: 28
                pressedScale: 0.92
                glyph: "x"
                size: 15
                color: Kit.pal.muted
                label: Kit.T("Close", Kit.language)
                onClicked: App.peek.closePeek()
            }
        }
    }

    Item {
        id: area
        objectName: "peekContent"
        y: topbar.height
        width: parent.width
        height: parent.height - topbar.height

        EmptyHint {
            objectName: "peekNoLibrary"
            visible: body.state === 3
            width: parent.width
            text: Kit.T("Nothing here yet", Kit.language)
        }
        PeekSkeleton {
            visible: body.state === 1
            width: parent.width
            height: parent.height
            round: view.kind === "artist"
        }
        PeekError {
            visible: body.state === 2
            anchors.fill: parent
            message: body.err
            onRetry: body.retry()
        }
        // The artist or the album, shown once its page is there.
        Loader {
            id: content
            property string file
            anchors.fill: parent
            visible: body.state === 0
        }
    }
}
