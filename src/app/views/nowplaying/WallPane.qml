pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The Wall pane: the queue wall filling the window below the song card, a
// frosted strip where the two meet, a darkened foot under the bar, the
// song card, the bar and the tabs. Its measures follow the window's height.
Item {
    id: root
    objectName: "wallPane"

    required property NpViewState art
    // The view's backdrop, laid again over the strips.
    property Item backdrop
    property real reveal: 1

    readonly property real cardHeight: WallState.cardHeight(height)
    readonly property real wallTop: WallState.wallTop(height)

    Wall {
        id: wall
        y: root.wallTop
        width: root.width
        height: root.height - root.wallTop
    }

    Item {
        objectName: "wall-frost"
        y: root.wallTop
        width: root.width
        height: 72
        opacity: NpViews.riseOpacity(2, App.nowPlaying.t, App.nowPlaying.still)
        transform: Translate { y: NpViews.riseDrop(2, App.nowPlaying.t, App.nowPlaying.still) }
        BackdropBlur {
            id: frostBlur
            anchors.fill: parent
            source: wall
            live: !wall.plane.swaying
            radius: 16
            mask: Gradient {
                GradientStop { position: 0; color: "black" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        WallStrip {
            anchors.fill: parent
            backdrop: root.backdrop
            profile: WallStrip.Frost
        }
    }

    Item {
        objectName: "wall-foot"
        anchors.bottom: parent.bottom
        width: root.width
        height: 112
        opacity: NpViews.riseOpacity(2, App.nowPlaying.t, App.nowPlaying.still)
        transform: Translate { y: NpViews.riseDrop(2, App.nowPlaying.t, App.nowPlaying.still) }
        BackdropBlur {
            id: footBlur
            anchors.fill: parent
            source: wall
            live: !wall.plane.swaying
            radius: 14
            mask: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        WallStrip {
            anchors.fill: parent
            backdrop: root.backdrop
            profile: WallStrip.Foot
        }
    }

    // While the rows sway the frost takes its pictures at their ticks, so
    // that each tick draws one frame; at rest it follows every change.
    Connections {
        target: wall.plane
        function onSwayed() {
            frostBlur.refresh()
            footBlur.refresh()
        }
    }

    LyricLines { id: wallLines }
    TimedIndex {
        id: wallAt
        lines: wallLines
        playing: App.ps.playing
        player: App.ps
    }

    WallSong {
        width: root.width
        art: root.art
        cardHeight: root.cardHeight
        lines: wallLines.texts
        lineIndex: wallAt.index
        lang: wallLines.lang
    }

    WallBar { art: root.art }

    PaneTabs { windowWidth: root.width; reveal: root.reveal }
}
