import QtQuick
import Vozo

// The compact bar's right side: the little equaliser, play and expand.
Row {
    id: root

    property bool covered: false
    objectName: "playbar-compact-row"
    spacing: 6

    EqualiserItem {
        objectName: "compact-eq"
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        covered: root.covered
        expanded: App.shell.barExpanded
        playing: App.ps.playing
        nowPlayingOpen: App.nowPlaying.open
    }
    PlaybarPlayButton {
        objectName: "compact-play"
        anchors.verticalCenter: parent.verticalCenter
        glyphSize: 15
    }
    PlaybarButton {
        objectName: "playbar-expand"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "maximize"
        glyphSize: 14.5
        color: Kit.pal.barGlyphSoft
        label: Kit.T("Expand Playbar", Kit.language)
        onClicked: App.shell.barExpanded = true
    }
}
