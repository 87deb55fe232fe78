import QtQuick
import Vozo

// One 60-pixel episode of a show: artwork, name and release text, the level
// bars while it plays, the heart while liked or hovered, and the length. A
// click plays the show's episodes from this one; an unavailable one is
// disabled. A secondary click opens the song menu.
Rectangle {
    id: row
    required property int index
    required property string trackId
    required property string name
    // The episode's release text, as the source sent it.
    property string published
    required property string cover
    required property string duration
    required property bool unavailable
    required property bool current
    required property bool liked
    required property bool canLike
    required property bool likeSignedOut
    property TrackListModel rows
    // The show's artwork, for episodes without their own.
    property string showImage
    signal playAsked(int index)

    readonly property bool hovered: hover.hovered
    objectName: "episode" + index
    height: 60
    radius: 8
    opacity: unavailable ? 0.42 : 1
    color: hovered ? Kit.pal.hover
         : current ? Kit.pal.rowGlass
         : "transparent"
    Accessible.name: name
    Accessible.role: Accessible.Button

    HoverHandler { id: hover }
    TapHandler {
        enabled: !row.unavailable
        acceptedButtons: Qt.LeftButton
        onTapped: row.playAsked(row.index)
    }
    SongMenuArea {
        anchors.fill: parent
        filler: menu => {
            const rows = row.rows
            if (rows)
                menu.fillFrom(rows.menu(row.index), act => rows.pickMenu(act))
        }
    }

    Row {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 14

        Rectangle {
            id: artBox
            width: 40
            height: 40
            radius: 6
            anchors.verticalCenter: parent.verticalCenter
            color: Kit.pal.chip
            clip: true
            readonly property string art: row.cover !== "" ? row.cover : row.showImage
            Image {
                anchors.fill: parent
                visible: artBox.art !== ""
                source: artBox.art === "" ? "" : "image://art/" + encodeURIComponent(artBox.art)
                sourceSize.width: 96
                sourceSize.height: 96
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
            }
        }
        Column {
            width: Math.max(0, line.width - 40 - 32 - 44 - (row.current ? 16 + line.spacing : 0) - line.spacing * 3)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                objectName: "episodeName"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Kit.type.songTitle * 0.75  // fractional pixels: pixel sizes are whole
                font.weight: row.current ? 600 : 500
                color: Kit.pal.text
            }
            Text {
                objectName: "published"
                visible: row.published !== ""
                width: parent.width
                text: row.published
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Kit.type.small
                color: Kit.pal.muted
            }
        }
        NowPlayingBars {
            objectName: "bars"
            visible: row.current
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 14
        }
        Item {
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            LikeButton {
                objectName: "like"
                anchors.fill: parent
                visible: row.liked || row.hovered
                available: row.canLike
                liked: row.liked
                signedOut: row.likeSignedOut
                key: row.trackId
                size: 15
                color: Kit.pal.muted
                tint: Kit.pal.likeRed
                onWanted: if (row.rows) row.rows.wantLike(row.index)
                onToggleAsked: if (row.rows) row.rows.toggleLike(row.index)
            }
        }
        Text {
            objectName: "duration"
            width: 44
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: row.duration
            font.pixelSize: Kit.type.small
            color: Kit.pal.muted
        }
    }
}
