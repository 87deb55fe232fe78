pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vozo

// The wall pane's bar along the window's bottom: the scrubber, then the
// time played, the transport and the time left.
ColumnLayout {
    id: root
    objectName: "wall-bar"

    required property NpViewState art

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.leftMargin: 48
    anchors.rightMargin: 48
    anchors.bottomMargin: 24
    spacing: 10
    opacity: NpViews.riseOpacity(3, App.nowPlaying.t, App.nowPlaying.still)
    transform: Translate { y: NpViews.riseDrop(3, App.nowPlaying.t, App.nowPlaying.still) }

    Scrubber {
        objectName: "wallScrubber"
        Layout.fillWidth: true
        implicitHeight: 14
        state: PlayerViews.npScrub
        trackColor: Kit.pal.darkTrack
        fillColor: Kit.pal.darkFillBright
        glowColor: NpViews.towardWhite(root.art.lightTint, 0.35)
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 14
        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            implicitHeight: played.implicitHeight
            Text {
                id: played
                objectName: "wallPlayed"
                anchors.verticalCenter: parent.verticalCenter
                text: Kit.clock(App.ps.posMs / 1000)
                color: Kit.pal.darkTextFaint
                font.pointSize: Kit.type.meta * 0.75
                font.family: "JetBrains Mono"
            }
        }
        NpTransport {
            size: 22
            color: "white"
            dimColor: Kit.pal.darkTextDim
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            implicitHeight: left.implicitHeight
            Text {
                id: left
                objectName: "wallLeft"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "-" + Kit.clock((App.ps.durMs - App.ps.posMs) / 1000)
                color: Kit.pal.darkTextFaint
                font.pointSize: Kit.type.meta * 0.75
                font.family: "JetBrains Mono"
            }
        }
    }
}
