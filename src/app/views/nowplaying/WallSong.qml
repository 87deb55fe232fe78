import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import QtQuick.Layouts
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The wall pane's song card: the current song's cover (grown from the bar
// cover while the view opens, a little smaller while paused), its title
// with the heart and the menu, its artists and album, and the lyric line
// playing now with the next one under it. Empty without a track.
Item {
    id: root
    objectName: "wall-song"

    required property NpViewState art
    property real cardHeight: 200
    // The lyric lines' texts and the line playing (−1 before the first).
    property var lines: []
    property int lineIndex: -1
    // "ja" when the lines hold kana: they take the Japanese character forms.
    property string lang: ""

    readonly property real coverSide: cardHeight - 48
    readonly property bool morphing: App.nowPlaying.t < 1 && !App.nowPlaying.still

    y: 74
    height: cardHeight

    MotionValue {
        id: pause
        spring: 600
        bounce: 0.25
        target: App.ps.playing ? 1 : 0.92
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 72
        anchors.rightMargin: 72
        spacing: 36
        visible: App.ps.hasTrack

        Item { Layout.fillWidth: true; Layout.preferredWidth: 0 }

        // A new track makes a new cover box.
        Loader {
            id: coverBox
            objectName: "coverBox"
            readonly property string coverKey: App.ps.hasTrack ? NpViews.paneKey + "|0" : ""
            Layout.preferredWidth: root.coverSide
            Layout.preferredHeight: root.coverSide
            Layout.minimumWidth: root.coverSide
            onCoverKeyChanged: {
                sourceComponent = undefined
                if (coverKey.length > 0) sourceComponent = cover
            }
            Component.onCompleted: if (coverKey.length > 0) sourceComponent = cover
        }

        ColumnLayout {
            objectName: "wallSongInfo"
            // Its lines fill it, but it takes no more than 440 of the row.
            Layout.fillWidth: false
            Layout.preferredWidth: 440
            Layout.maximumWidth: 440
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            opacity: NpViews.riseOpacity(1, App.nowPlaying.t, App.nowPlaying.still)
            transform: Translate { y: NpViews.riseDrop(1, App.nowPlaying.t, App.nowPlaying.still) }

            RadioChip {
                visible: App.ps.radio.length > 0
                Layout.alignment: Qt.AlignLeft
                Layout.leftMargin: -8
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextMetrics {
                    id: nameWidth
                    font: name.font
                    text: name.text
                }
                Text {
                    id: name
                    objectName: "wallSongName"
                    // As wide as the name, shrinking when the row is short.
                    Layout.preferredWidth: Math.ceil(nameWidth.advanceWidth) + 1
                    Layout.minimumWidth: 0
                    text: App.ps.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.pixelSize: Kit.type.display
                    font.weight: Font.ExtraBold
                    font.letterSpacing: -0.4
                }
                LikeButton {
                    objectName: "wall-like"
                    available: App.likes.currentCan
                    liked: App.likes.currentLiked
                    signedOut: App.likes.currentSignedOut
                    key: App.likes.currentKey
                    size: 20
                    color: Kit.pal.darkText
                    tint: Kit.pal.likeRed
                    onWanted: App.likes.wantCurrent()
                    onToggleAsked: App.likes.toggleCurrent()
                }
                SongMenuButton {
                    objectName: "wall-menu"
                    Layout.rightMargin: -8
                    size: 20
                    color: Kit.pal.darkText
                    filler: menu => menu.fillFrom(App.songMenu.forCurrent(), act => App.songMenu.pick(act))
                }
                Item { Layout.fillWidth: true }
            }
            LinkText {
                objectName: "wallSongArtists"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                spans: App.libraryPages.nowLinks
                color: Kit.pal.darkTextSoft
                hoverColor: "white"
                font.pixelSize: Kit.type.bodyLarge
                onActivated: index => App.libraryPages.openSpan(spans[index])
            }
            Text {
                objectName: "wallLyricNow"
                Layout.fillWidth: true
                Layout.topMargin: 14
                visible: root.lines.length > 0
                text: root.lineIndex >= 0 && root.lineIndex < root.lines.length ? root.lines[root.lineIndex] : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: Kit.pal.darkTextStrong
                font.pixelSize: Kit.type.subtitle
                font.weight: Font.Bold
                // Qt 6.4's qmllint does not know the application font.
                font.family: root.lang === "ja" ? "Noto Sans CJK JP" : Qt.application.font.family  // qmllint disable
            }
            Text {
                objectName: "wallLyricNext"
                Layout.fillWidth: true
                visible: root.lineIndex + 1 < root.lines.length
                text: visible ? root.lines[root.lineIndex + 1] : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Kit.pal.darkTextHint
                font.pixelSize: Kit.type.bodyLarge
                font.weight: Font.DemiBold
                // Qt 6.4's qmllint does not know the application font.
                font.family: root.lang === "ja" ? "Noto Sans CJK JP" : Qt.application.font.family  // qmllint disable
            }
        }

        Item { Layout.fillWidth: true; Layout.preferredWidth: 0 }
    }

    Component {
        id: cover
        NpMorph {
            id: morph
            readonly property real side: root.coverSide  // qmllint disable unqualified
            readonly property real corner: NpViews.radius(16, side, App.nowPlaying.t, App.nowPlaying.still, App.nowPlaying.from)
            // The pause shrink grows in with the opening.
            readonly property real s: root.morphing ? 1 + Math.max(0, Math.min(1, App.nowPlaying.t)) * (pause.value - 1)  // qmllint disable unqualified
                                                    : pause.value
            Item {
                objectName: "wallCover"
                anchors.fill: parent
                scale: morph.s
                RectangularGlow {
                    anchors.fill: parent
                    anchors.margins: 12
                    anchors.topMargin: 12 + 24
                    anchors.bottomMargin: 12 - 24
                    glowRadius: 25
                    cornerRadius: morph.corner + 25
                    color: Kit.pal.coverGlow
                }
                Cover {
                    size: morph.side
                    source: root.art.address  // qmllint disable unqualified
                    px: 600
                    radius: morph.corner
                    fillColor: Kit.pal.darkFill
                    glyph: ""
                }
            }
        }
    }
}
