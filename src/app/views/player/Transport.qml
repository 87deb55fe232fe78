pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The transport row: previous, play and pause, next, at a glyph size.
Row {
    id: root

    property real size: 22
    property color color: "white"
    property color dimColor: Qt.rgba(1, 1, 1, 0.45)

    objectName: "transport"
    spacing: size / 2

    PlaybarButton {
        objectName: "transport-prev"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-back"
        glyphSize: root.size * 0.8
        implicitWidth: root.size * 1.6
        implicitHeight: root.size * 1.6
        color: root.color
        label: qsTr("Previous")
        onClicked: PlayerViews.prev()
    }
    PlaybarButton {
        objectName: "transport-play"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: root.size * 1.8
        implicitHeight: root.size * 1.8
        label: qsTr("Play/Pause")
        onClicked: PlayerViews.togglePlay()
        contentItem: Item {
            PlayPause {
                anchors.centerIn: parent
                size: root.size
                playing: App.ps.playing
                color: root.color
            }
        }
    }
    PlaybarButton {
        objectName: "transport-next"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-forward"
        glyphSize: root.size * 0.8
        implicitWidth: root.size * 1.6
        implicitHeight: root.size * 1.6
        color: PlayerViews.hasNext ? root.color : root.dimColor
        label: qsTr("Next")
        onClicked: PlayerViews.next()
    }
}
