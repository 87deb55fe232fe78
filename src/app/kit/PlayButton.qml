pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A round button holding the play and pause glyph pair.
CircleButton {
    id: root

    property bool playing

    Component.onCompleted: label = Kit.T("Play/Pause", Kit.language)

    contentItem: Item {
        PlayPause {
            objectName: "pair"
            anchors.centerIn: parent
            size: root.size
            color: root.color
            playing: root.playing
            button: root
        }
    }
}
