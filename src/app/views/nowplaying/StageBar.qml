pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vozo

// The strip under the lyrics stage: the scrubber, then the track with its
// cover, the transport in the middle and the times at the right; the two
// side groups share the free width so the transport stays centred.
ColumnLayout {
    id: root
    objectName: "stageBar"

    required property NpViewState art

    spacing: 10

    Scrubber {
        objectName: "stageScrubber"
        Layout.fillWidth: true
        Layout.leftMargin: 48
        Layout.rightMargin: 48
        implicitHeight: 14
        state: PlayerViews.npScrub
        glowColor: NpViews.towardWhite(root.art.lightTint, 0.35)
        opacity: NpViews.riseOpacity(2, App.nowPlaying.t, App.nowPlaying.still)
        transform: Translate { y: NpViews.riseDrop(2, App.nowPlaying.t, App.nowPlaying.still) }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 48
        Layout.rightMargin: 48
        Layout.bottomMargin: 28
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            spacing: 12
            NpMorph {
                objectName: "stageCover"
                visible: root.art.hasBitmap
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                ArtImage {
                    anchors.fill: parent
                    source: root.art.address
                    px: 600
                    radius: NpViews.radius(8, width, App.nowPlaying.t, App.nowPlaying.still, App.nowPlaying.from)
                    fillColor: root.art.tint
                }
            }
            RowLayout {
                // Its own width at most, less when the group is short.
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                spacing: 12
                opacity: NpViews.riseOpacity(3, App.nowPlaying.t, App.nowPlaying.still)
                transform: Translate { y: NpViews.riseDrop(3, App.nowPlaying.t, App.nowPlaying.still) }
                ColumnLayout {
                    // As wide as the longer line, so the heart follows the
                    // text; it shrinks (and elides) when the row is short.
                    Layout.preferredWidth: Math.ceil(Math.max(titleWidth.advanceWidth, artistsWidth.advanceWidth)) + 1
                    Layout.minimumWidth: 0
                    spacing: 2
                    TextMetrics {
                        id: titleWidth
                        font: stageTitle.font
                        text: stageTitle.text
                    }
                    TextMetrics {
                        id: artistsWidth
                        font: stageArtists.font
                        text: stageArtists.text
                    }
                    Text {
                        id: stageTitle
                        objectName: "stageTitle"
                        Layout.fillWidth: true
                        text: App.ps.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        font.pixelSize: Kit.type.bodyLarge
                        font.weight: Font.Bold
                    }
                    LinkText {
                        id: stageArtists
                        objectName: "stageArtists"
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        spans: App.libraryPages.nowArtistLinks
                        color: Kit.pal.darkTextMuted
                        hoverColor: "white"
                        font.pixelSize: Kit.type.small
                        onActivated: index => App.libraryPages.openSpan(spans[index])
                    }
                }
                LikeButton {
                    objectName: "stage-like"
                    available: App.likes.currentCan
                    liked: App.likes.currentLiked
                    signedOut: App.likes.currentSignedOut
                    key: App.likes.currentKey
                    size: 17
                    color: Kit.pal.darkTextSoft
                    tint: Kit.pal.likeRedBright
                    onWanted: App.likes.wantCurrent()
                    onToggleAsked: App.likes.toggleCurrent()
                }
                SongMenuButton {
                    objectName: "stage-menu"
                    Layout.leftMargin: -10
                    size: 17
                    color: Kit.pal.darkTextSoft
                    filler: menu => menu.fillFrom(App.songMenu.forCurrent(), act => App.songMenu.pick(act))
                }
            }
            Item { Layout.fillWidth: true }
        }
        NpTransport {
            objectName: "stageTransport"
            size: 22
            color: "white"
            dimColor: Kit.pal.darkTextDim
            opacity: NpViews.riseOpacity(3, App.nowPlaying.t, App.nowPlaying.still)
            transform: Translate { y: NpViews.riseDrop(3, App.nowPlaying.t, App.nowPlaying.still) }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            implicitHeight: times.implicitHeight
            opacity: NpViews.riseOpacity(4, App.nowPlaying.t, App.nowPlaying.still)
            transform: Translate { y: NpViews.riseDrop(4, App.nowPlaying.t, App.nowPlaying.still) }
            Text {
                id: times
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: Kit.clock(App.ps.posMs / 1000) + " / " + Kit.clock(App.ps.durMs / 1000)
                color: Kit.pal.darkTextFaint
                font.pointSize: Kit.type.meta * 0.75  // 11.5 px: pixel sizes are whole
                font.family: "JetBrains Mono"
            }
        }
    }
}
