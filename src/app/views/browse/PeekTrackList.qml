pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The drawer's compact song list: rows made only near the view.
ListView {
    id: list
    objectName: "peek-tracks"

    required property PeekBody body
    property bool albumSubtitles: false

    clip: true
    leftMargin: 10
    rightMargin: 10
    bottomMargin: 24
    boundsBehavior: Flickable.StopAtBounds
    // Another target's songs take over the rows already made.
    reuseItems: true
    model: body.tracks
    // Another target starts at its top.
    Connections {
        target: list.body
        function onKeyChanged() { list.positionViewAtBeginning() }
    }
    delegate: PeekTrackRow {
        width: list.width - list.leftMargin - list.rightMargin
        albumSubtitles: list.albumSubtitles
        rows: list.body.tracks
        onPlayAsked: i => list.body.playRow(i)
    }
}
