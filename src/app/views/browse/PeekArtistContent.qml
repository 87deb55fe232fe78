pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// An artist in the drawer: picture, name, counts and capsules; the Songs
// and Albums switch; then its songs or a grid of its albums, whose cards
// drill into the album.
Item {
    id: root
    objectName: "peekArtist"

    required property PeekBody body
    readonly property bool albumsTab: body.tab === "albums"

    Column {
        id: top
        width: parent.width

        Item {
            objectName: "peekHeader"
            x: 20
            width: parent.width - 40
            height: 6 + Math.max(80, info.height) + 16
            Rectangle {
                y: 6 + (parent.height - 22 - height) / 2
                width: 80
                height: 80
                radius: 40
                color: Kit.pal.sidebar
                ArtImage {
                    anchors.fill: parent
                    fill: ArtImage.Gradient
                    fillColor: Kit.pal.sidebar
                    source: root.body.image
                    title: root.body.name
                    px: 160
                    radius: 40
                }
            }
            Column {
                id: info
                x: 80 + 16
                y: 6 + (parent.height - 22 - height) / 2
                width: parent.width - 80 - 16
                spacing: 3
                Text {
                    objectName: "peekName"
                    width: parent.width
                    text: root.body.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Kit.type.sectionLarge
                    font.weight: 700
                    color: Kit.pal.text
                }
                Text {
                    objectName: "peekMeta"
                    visible: text !== ""
                    width: parent.width
                    text: root.body.meta
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Kit.type.small
                    color: Kit.pal.muted
                }
                PeekActionCapsules {
                    width: parent.width
                    body: root.body
                    PeekCapsule {
                        objectName: "peek-follow-artist"
                        visible: root.body.canFollow
                        alwaysPress: true
                        glyph: root.body.following ? "check" : "plus"
                        label: root.body.following ? Kit.T("Following", Kit.language) : Kit.T("Follow", Kit.language)
                        onClicked: root.body.toggleFollow()
                    }
                }
            }
        }

        Column {
            x: 20
            width: parent.width - 40
            bottomPadding: 10
            spacing: 12
            DashedDivider {
                colour: "line"
            }
            Item {
                width: parent.width
                height: tabs.height
                Text {
                    objectName: "peekTabTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.albumsTab ? Kit.T("Albums", Kit.language) : Kit.T("Songs", Kit.language)
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.body
                    font.weight: 600
                    color: Kit.pal.text
                }
                Rectangle {
                    id: tabs
                    objectName: "peekTabs"
                    anchors.right: parent.right
                    width: tabRow.width + 4
                    height: tabRow.height + 4
                    radius: 15
                    color: Kit.pal.sidebar
                    border.width: 1
                    border.color: Kit.pal.line
                    Row {
                        id: tabRow
                        x: 2
                        y: 2
                        spacing: 2
                        PeekTabButton {
                            key: "tracks"
                            label: Kit.T("Songs", Kit.language)
                            selected: !root.albumsTab
                            onClicked: root.body.tab = "tracks"
                        }
                        PeekTabButton {
                            key: "albums"
                            label: Kit.T("Albums", Kit.language)
                            selected: root.albumsTab
                            onClicked: root.body.tab = "albums"
                        }
                    }
                }
            }
        }
    }

    Item {
        objectName: "peekTabContent"
        y: top.height
        width: parent.width
        height: parent.height - top.height

        PeekTrackList {
            id: songs
            visible: !root.albumsTab && root.body.trackCount > 0
            anchors.fill: parent
            body: root.body
            albumSubtitles: true
        }
        EmptyHint {
            objectName: "peekSongsEmpty"
            visible: !root.albumsTab && root.body.trackCount === 0
            width: parent.width
            text: Kit.T("Nothing here yet", Kit.language)
        }
        GridView {
            id: grid
            objectName: "peek-albums"
            visible: root.albumsTab && root.body.albums.length > 0
            anchors.fill: parent
            clip: true
            leftMargin: 14
            rightMargin: 4
            bottomMargin: 24
            boundsBehavior: Flickable.StopAtBounds
            // Two columns with 10 between them: each cell carries the gap
            // at its right and bottom.
            readonly property real cardWidth: (width - 28 - 10) / 2
            cellWidth: cardWidth + 10
            cellHeight: cardWidth + 42 + 10
            // Cards only while they show: the drawer opens on the songs,
            // and making the albums' cards then cost its first frame.
            model: root.albumsTab ? root.body.albums : []
            delegate: PeekAlbumCard {
                width: grid.cardWidth
                onClicked: root.body.drill(index)
            }
        }
        EmptyHint {
            objectName: "peekAlbumsEmpty"
            visible: root.albumsTab && root.body.albums.length === 0
            width: parent.width
            text: Kit.T("No albums", Kit.language)
        }
    }
    // A switch shows the other view from its top, as does another target.
    Connections {
        target: root.body
        function onTabChanged() {
            songs.positionViewAtBeginning()
            grid.positionViewAtBeginning()
        }
        function onKeyChanged() { grid.positionViewAtBeginning() }
    }
}
