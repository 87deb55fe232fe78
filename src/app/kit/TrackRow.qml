import QtQuick
import Vozo.Kit

// One 54-pixel song row: number (or bars, or the play icon on hover),
// cover, title and artists, album, like place and duration. A click plays
// the whole list from this row; a secondary click opens the song's menu.
Rectangle {
    id: row
    required property int index
    required property string trackId
    required property string name
    required property string artists
    required property string album
    required property var artistLinks
    required property bool albumLink
    required property string cover
    required property string duration
    required property bool unavailable
    required property bool current
    required property bool liked
    required property bool canLike
    required property bool likeSignedOut
    property TrackListModel rows
    property bool covers: true
    property bool glass: false
    property bool wide: false

    readonly property bool hovered: hover.hovered
    objectName: "row" + index
    height: 54
    radius: 10
    opacity: unavailable ? 0.42 : 1
    color: hovered ? Kit.pal.hover
         : current ? (glass ? Kit.pal.rowGlass : Kit.pal.chip)
         : "transparent"
    Behavior on color { ColorAnimation { duration: 100 } }
    Accessible.name: name
    Accessible.role: Accessible.Button

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: if (row.rows) row.rows.play(row.index)
    }
    SongMenuArea {
        objectName: "songMenuArea"
        anchors.fill: parent
        filler: menu => {
            const rows = row.rows
            if (rows)
                menu.fillFrom(rows.menu(row.index), act => rows.pickMenu(act))
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 14

        Item {
            objectName: "number"
            width: 26
            height: parent.height
            NowPlayingBars {
                objectName: "bars"
                visible: row.current
                anchors.centerIn: parent
                width: 16
                height: 14
            }
            Icon {
                objectName: "playIcon"
                visible: !row.current && row.hovered && !row.unavailable
                anchors.centerIn: parent
                width: 13
                height: 13
                name: "play"
                color: Kit.pal.text
            }
            Text {
                objectName: "position"
                visible: !row.current && !(row.hovered && !row.unavailable)
                anchors.centerIn: parent
                text: row.index + 1
                font.pixelSize: Kit.type.body
                color: Kit.pal.faint
            }
        }

        Rectangle {
            visible: row.covers
            width: 38
            height: 38
            radius: 6
            anchors.verticalCenter: parent.verticalCenter
            color: Kit.pal.chip
            clip: true
            Image {
                anchors.fill: parent
                visible: row.cover !== ""
                source: row.cover === "" ? "" : "image://art/" + encodeURIComponent(row.cover)
                sourceSize.width: 96
                sourceSize.height: 96
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
            }
        }

        // Title and album share what the fixed cells leave, 3 to 2.
        readonly property real fixed: 26 + (row.covers ? 38 + 14 : 0) + (row.rows !== null && row.rows.libraries ? 32 + 14 : 0) + 44 + 14 * 2
        readonly property real flexible: Math.max(0, width - fixed - (row.wide ? 14 : 0))

        TrackLines {
            objectName: "titleColumn"
            width: row.wide ? parent.flexible * 3 / 5 : parent.flexible
            anchors.verticalCenter: parent.verticalCenter
            name: row.name
            artists: row.artists
            links: row.artistLinks
            current: row.current
            onLinkActivated: span => { if (row.rows) row.rows.openLink(row.index, span) }
        }

        Item {
            visible: row.wide
            width: parent.flexible * 2 / 5
            height: parent.height
            // The album opens the peek drawer where its source has albums.
            Text {
                objectName: "album"
                width: Math.min(parent.width, implicitWidth)
                anchors.verticalCenter: parent.verticalCenter
                text: row.album
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Kit.type.small
                color: albumArea.containsMouse ? Kit.pal.text : Kit.pal.muted
                // Takes the press, so the row does not play as well.
                MouseArea {
                    id: albumArea
                    objectName: "albumLink"
                    anchors.fill: parent
                    enabled: row.albumLink
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (row.rows) row.rows.openAlbum(row.index)
                }
            }
        }

        // The like button's cell keeps its room; left out when no library
        // exists. The heart shows while liked or hovered.
        Item {
            objectName: "likeCell"
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            visible: row.rows !== null && row.rows.libraries
            LikeButton {
                objectName: "like"
                anchors.fill: parent
                visible: row.liked || row.hovered
                available: row.canLike
                liked: row.liked
                signedOut: row.likeSignedOut
                key: row.trackId
                size: 16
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
            color: Kit.pal.faint
        }
    }
}
