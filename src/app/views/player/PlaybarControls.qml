pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The expanded bar's buttons, left to right: like, previous, play, next,
// shuffle, repeat, the episode and queue shortcuts, volume and collapse.
Row {
    id: root

    readonly property bool hasTrack: App.ps.hasTrack
    objectName: "playbar-controls"
    spacing: 4

    function paneOpen(pane: int): bool {
        return App.nowPlaying.open && App.nowPlaying.pane === pane
    }

    LikeButton {
        objectName: "bar-like"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.hasTrack
        available: App.likes.currentCan
        liked: App.likes.currentLiked
        signedOut: App.likes.currentSignedOut
        key: App.likes.currentKey
        size: 14.5
        color: Kit.pal.likeGlyph
        tint: Kit.pal.likeRedBright
        onWanted: App.likes.wantCurrent()
        onToggleAsked: App.likes.toggleCurrent()
    }
    PlaybarButton {
        objectName: "prev"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-back"
        label: Kit.T("Previous", Kit.language)
        onClicked: PlayerViews.prev()
    }
    PlaybarPlayButton {
        objectName: "play"
        anchors.verticalCenter: parent.verticalCenter
    }
    PlaybarButton {
        objectName: "next"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-forward"
        color: PlayerViews.hasNext ? "white" : Kit.pal.barGlyphDisabled
        label: Kit.T("Next", Kit.language)
        onClicked: PlayerViews.next()
    }
    PlaybarButton {
        objectName: "shuffle"
        anchors.verticalCenter: parent.verticalCenter
        glyph: PlayerViews.shuffleIcon(App.ps.shuffle)
        glyphSize: 14.5
        color: App.ps.shuffle ? "white" : Kit.pal.barGlyphOff
        label: Kit.T("Shuffle", Kit.language)
        onClicked: PlayerViews.toggleShuffle()
    }
    PlaybarButton {
        objectName: "repeat"
        anchors.verticalCenter: parent.verticalCenter
        glyph: PlayerViews.repeatIcon(App.ps.repeat)
        glyphSize: 14.5
        color: App.ps.repeat !== 0 ? "white" : Kit.pal.barGlyphOff
        label: Kit.T("Repeat", Kit.language)
        onClicked: PlayerViews.cycleRepeat()
    }
    PlaybarButton {
        objectName: "bar-episode"
        anchors.verticalCenter: parent.verticalCenter
        visible: PlayerViews.episode
        glyph: root.paneOpen(4) ? "message-square-text" : "outline/message-square-text"
        glyphSize: 15
        color: root.paneOpen(4) ? "white" : Kit.pal.barGlyph
        label: Kit.T("About This Episode", Kit.language)
        onClicked: PlayerViews.openEpisode()
    }
    PlaybarButton {
        objectName: "bar-queue"
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.paneOpen(1) ? "rows" : "outline/rows"
        color: root.paneOpen(1) ? "white" : Kit.pal.barGlyph
        label: Kit.T("Queue", Kit.language)
        onClicked: PlayerViews.openQueue()
    }
    VolumeButton {
        anchors.verticalCenter: parent.verticalCenter
    }
    PlaybarButton {
        objectName: "playbar-collapse"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "minimize"
        glyphSize: 14
        color: Kit.pal.barGlyphSoft
        label: Kit.T("Collapse Playbar", Kit.language)
        onClicked: PlayerViews.collapse()
    }
}
