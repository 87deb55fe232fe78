import QtQuick
import Vozo

// The songs liked in the current source as an endless canvas of covers;
// its placeholder until the first page, a failure with Retry, or a hint
// while none is liked.
Item {
    id: page
    objectName: "likedPage"
    readonly property bool ownScroll: true
    // Nothing scrolls under the player bar's mist: the canvas has its own.
    readonly property Flickable scroller: null

    LikedView { id: view }

    Loader {
        objectName: "canvasLoader"
        anchors.fill: parent
        active: view.state === 0
        sourceComponent: LikedCanvasView {}
    }
    Loader {
        anchors.fill: parent
        active: view.state === 1
        sourceComponent: LikedCanvasSkeleton {}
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
        text: Kit.T("Songs you like will show here", Kit.language)
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.bodyLarge
        color: Kit.pal.muted
    }
}
