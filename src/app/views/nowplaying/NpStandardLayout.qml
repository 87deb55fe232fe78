import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vozo

// The standard layout: the cover column on the left (cover, title, scrubber,
// times, transport, volume, centred up and down) and the chosen pane on the
// right, rebuilt only when the pane's key changes.
Item {
    id: root
    objectName: "standardLayout"

    required property NpViewState art
    property real reveal: 1
    readonly property real side: NpViews.sideX(width)
    readonly property real coverSize: NpViews.coverSize(width, height)
    readonly property real columnWidth: NpViews.columnWidth(width, height)

    PaneTabs { windowWidth: root.width; reveal: root.reveal }

    RowLayout {
        objectName: "mainRow"
        x: root.side
        y: 46
        width: root.width - 2 * root.side
        height: root.height - 46 - 44
        spacing: 72

        ColumnLayout {
            id: column
            objectName: "coverColumn"
            Layout.preferredWidth: root.columnWidth
            Layout.maximumWidth: root.columnWidth
            Layout.fillHeight: true
            spacing: 0

            Item {
                objectName: "over-cover"
                Layout.fillHeight: true
                Layout.preferredHeight: 0
                Layout.minimumHeight: 50
            }
            NpMorph {
                objectName: "cover-morph"
                // Flying in from the bar, the cover passes over the rows below it.
                z: 1
                Layout.preferredWidth: root.coverSize
                Layout.preferredHeight: root.coverSize
                Layout.alignment: Qt.AlignLeft
                NpCover { anchors.fill: parent; art: root.art }
            }
            RowLayout {
                objectName: "titleBlock"
                Layout.fillWidth: true
                Layout.topMargin: 36
                Layout.bottomMargin: 18
                spacing: 8
                opacity: NpViews.riseOpacity(1, App.nowPlaying.t, App.nowPlaying.still)
                transform: Translate { y: NpViews.riseDrop(1, App.nowPlaying.t, App.nowPlaying.still) }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 4
                    visible: App.ps.hasTrack
                    RadioChip {
                        visible: App.ps.radio.length > 0
                        Layout.alignment: Qt.AlignLeft
                        Layout.leftMargin: -8
                        Layout.bottomMargin: 4
                    }
                    Text {
                        objectName: "trackName"
                        Layout.fillWidth: true
                        text: App.ps.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        font.pixelSize: Kit.type.heading
                        font.weight: Font.Bold
                        font.letterSpacing: -0.3
                    }
                    LinkText {
                        objectName: "artistLine"
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        spans: App.libraryPages.nowLinks
                        color: Kit.pal.darkTextSoft
                        hoverColor: "white"
                        font.pixelSize: Kit.type.lead
                        onActivated: index => App.libraryPages.openSpan(spans[index])
                    }
                }
                LikeButton {
                    objectName: "np-like"
                    visible: App.ps.hasTrack
                    available: App.likes.currentCan
                    liked: App.likes.currentLiked
                    signedOut: App.likes.currentSignedOut
                    key: App.likes.currentKey
                    size: 22
                    color: Kit.pal.darkText
                    tint: Kit.pal.likeRedBright
                    onWanted: App.likes.wantCurrent()
                    onToggleAsked: App.likes.toggleCurrent()
                }
                SongMenuButton {
                    objectName: "np-menu"
                    visible: App.ps.hasTrack
                    Layout.rightMargin: -8
                    size: 22
                    color: Kit.pal.darkText
                    filler: menu => menu.fillFrom(App.songMenu.forCurrent(), act => App.songMenu.pick(act))
                }
            }
            Scrubber {
                objectName: "npScrubber"
                Layout.fillWidth: true
                implicitHeight: 16
                state: PlayerViews.npScrub
                glowColor: NpViews.towardWhite(root.art.lightTint, 0.35)
                opacity: NpViews.riseOpacity(2, App.nowPlaying.t, App.nowPlaying.still)
                transform: Translate { y: NpViews.riseDrop(2, App.nowPlaying.t, App.nowPlaying.still) }
            }
            Item {
                objectName: "timeRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 16
                opacity: NpViews.riseOpacity(2, App.nowPlaying.t, App.nowPlaying.still)
                transform: Translate { y: NpViews.riseDrop(2, App.nowPlaying.t, App.nowPlaying.still) }
                Text {
                    objectName: "position"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Kit.clock(App.ps.posMs / 1000)
                    color: Kit.pal.darkTextFaint
                    font.pixelSize: Kit.type.caption
                    font.family: "JetBrains Mono"
                }
                QualityBadge {
                    objectName: "lossless"
                    anchors.centerIn: parent
                    visible: NpViews.lossless
                }
                Text {
                    objectName: "remaining"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: NpViews.remaining(App.ps.loading, App.ps.posMs, App.ps.durMs)
                    color: Kit.pal.darkTextFaint
                    font.pixelSize: Kit.type.caption
                    font.family: "JetBrains Mono"
                }
            }
            NpTransport {
                objectName: "npTransport"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 14
                Layout.bottomMargin: 18
                size: 28
                colorFn: () => root.art.lightTint
                color: "white"
                dimColor: Kit.pal.darkTextDim
                opacity: NpViews.riseOpacity(3, App.nowPlaying.t, App.nowPlaying.still)
                transform: Translate { y: NpViews.riseDrop(3, App.nowPlaying.t, App.nowPlaying.still) }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: volume.implicitHeight
                opacity: NpViews.riseOpacity(4, App.nowPlaying.t, App.nowPlaying.still)
                transform: Translate { y: NpViews.riseDrop(4, App.nowPlaying.t, App.nowPlaying.still) }
                NpVolumeRow {
                    id: volume
                    anchors.horizontalCenter: parent.horizontalCenter
                    sliderWidth: 180
                    color: Kit.pal.darkText
                    trackColor: Kit.pal.darkTrack
                }
            }
            Item {
                objectName: "under-controls"
                Layout.fillHeight: true
                Layout.preferredHeight: 0
            }
        }

        Item {
            id: paneArea
            objectName: "pane"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: 0
            opacity: NpViews.riseOpacity(2, App.nowPlaying.t, App.nowPlaying.still)
            transform: Translate { y: NpViews.riseDrop(2, App.nowPlaying.t, App.nowPlaying.still) }

            readonly property string key: NpViews.paneKey + (App.ps.hasTrack ? "" : "|none")
            onKeyChanged: build()
            Component.onCompleted: build()
            function build() {
                pane.sourceComponent = undefined
                if (App.ps.hasTrack)
                    pane.sourceComponent = NpViews.pane === 0 ? lyrics : NpViews.pane === 1 ? upNext
                                         : NpViews.pane === 5 ? captionsPane : NpViews.pane === 3 ? commentsPane
                                         : NpViews.pane === 4 ? about : placeholder
            }

            Loader {
                id: pane
                y: 50
                width: parent.width
                height: parent.height - 50
            }
            Component {
                id: lyrics
                LyricsPane { objectName: "paneContent" }
            }
            Component {
                id: upNext
                NpQueuePane { objectName: "paneContent" }
            }
            Component {
                id: captionsPane
                CaptionsPane { objectName: "paneContent" }
            }
            Component {
                id: about
                ShowPane { objectName: "paneContent" }
            }
            Component {
                id: commentsPane
                CommentsPane { objectName: "paneContent" }
            }
            Component {
                id: placeholder
                // Panes with no view of their own.
                NpPlaceholder {
                    objectName: "paneContent"
                    // Fixed when made: the area makes a new one for a new key.
                    Component.onCompleted: {
                        paneKey = NpViews.paneKey
                        name = [Kit.T("Lyrics", Kit.language), Kit.T("Up Next", Kit.language), Kit.T("Stage", Kit.language), Kit.T("Comments", Kit.language), Kit.T("About", Kit.language),
                                Kit.T("Captions", Kit.language), Kit.T("Up Next", Kit.language)][NpViews.pane] || Kit.T("Up Next", Kit.language)
                    }
                }
            }
        }
    }
}
