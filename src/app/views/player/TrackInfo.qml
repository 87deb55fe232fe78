pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo

// The player bar's track info: the turning cover, the title and a line of
// album, artists, "Buffering…" or the player's error. A click opens now
// playing, which grows out of the cover.
T.AbstractButton {
    id: root

    property bool covered: false
    // The now-playing view's opening and whether it grows out of this cover.
    property real npT: 0
    property bool growFromCover: true
    readonly property var sub: PlayerViews.subtitle(App.ps.err, App.ps.loading, App.ps.album, App.ps.artists)

    objectName: "info"
    implicitWidth: 174
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: Kit.T("Open Now Playing", Kit.language)
    Accessible.role: Accessible.Button
    opacity: hovered ? 0.88 : 1
    scale: pressed ? 0.98 : 1
    Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    onClicked: App.nowPlaying.open = true
    background: Item {}

    contentItem: Row {
        spacing: 11
        MiniCoverItem {
            objectName: "mini-cover"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            opacity: root.npT > 0 && root.growFromCover ? 0 : 1
            title: App.ps.title
            art: PlayerViews.albumArt
            hovered: root.hovered
            covered: root.covered
            playing: App.ps.playing
            nowPlayingOpen: App.nowPlaying.open
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - 44 - 11
            spacing: 2
            Text {
                objectName: "title"
                width: parent.width
                text: App.ps.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Kit.type.songTitle * 0.75  // 13.5 px at 96 dpi: pixel sizes are whole
                font.weight: Font.DemiBold
                color: "white"
            }
            Text {
                objectName: "subtitle"
                width: parent.width
                text: root.sub.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.type.small
                color: root.sub.error ? Kit.pal.barError : Kit.pal.barSubtext
            }
        }
    }
}
