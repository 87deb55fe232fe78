pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// One 50-pixel song of the drawer: bars or its number, a small cover, name
// and subtitle, and the length. A click plays the list from it; a
// secondary click opens the song's menu.
Rectangle {
    id: row

    required property int index
    required property string trackId
    required property string name
    required property string artists
    required property string album
    required property string cover
    required property string duration
    required property bool unavailable
    required property bool current
    // The album's name under the song (artist drawers), else the artists.
    property bool albumSubtitles: false
    // The list the row belongs to, which builds and runs its song menu.
    property TrackListModel rows
    readonly property string subtitle: albumSubtitles && album !== "" ? album : artists

    signal playAsked(int index)

    objectName: "peek-track-" + trackId
    height: 50
    radius: 10
    opacity: unavailable ? 0.42 : 1
    color: hover.hovered ? Kit.pal.hover : current ? Kit.pal.press : "transparent"
    Behavior on color { ColorAnimation { duration: 100 } }
    Accessible.name: name
    Accessible.role: Accessible.Button

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: if (!row.unavailable) row.playAsked(row.index)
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
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10

        Item {
            width: 22
            height: parent.height
            NowPlayingBars {
                objectName: "bars"
                visible: row.current
                anchors.centerIn: parent
                width: 16
                height: 14
            }
            Text {
                objectName: "position"
                visible: !row.current
                anchors.centerIn: parent
                text: row.index + 1
                font.pixelSize: Kit.type.caption
                color: Kit.pal.muted
            }
        }
        Item {
            width: 36
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            ArtImage {
                anchors.fill: parent
                fill: ArtImage.Gradient
                fillColor: Kit.pal.hover
                source: row.cover
                title: row.name
                px: 96
                radius: 7
            }
        }
        Column {
            width: parent.width - 22 - 36 - durationText.width - 3 * 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "title"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.type.body
                font.weight: row.current ? 600 : 500
                color: Kit.pal.text
            }
            Text {
                objectName: "subtitle"
                visible: text !== ""
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.type.caption
                color: Kit.pal.muted
            }
        }
        Text {
            id: durationText
            objectName: "duration"
            anchors.verticalCenter: parent.verticalCenter
            text: row.duration
            font.pixelSize: Kit.type.caption
            color: Kit.pal.muted
        }
    }
}
