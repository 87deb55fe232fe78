import QtQuick
import Vozo

// The player bar's play and pause button.
PlaybarButton {
    id: root

    label: Kit.T("Play/Pause", Kit.language)
    onClicked: PlayerViews.togglePlay()
    contentItem: Item {
        PlayPause {
            anchors.centerIn: parent
            size: root.glyphSize
            playing: App.ps.playing
            color: "white"
            button: root
        }
    }
}
