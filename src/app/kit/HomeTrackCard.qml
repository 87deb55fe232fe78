import QtQuick
import Vozo.Kit

// A song of the home feed as a card: cover, name and artists. A click plays
// the card's list from it; an unavailable song plays nothing. A secondary
// click opens the song's menu.
Rectangle {
    id: card
    required property int index
    required property string trackId
    required property string name
    required property string artists
    required property var artistLinks
    required property string cover
    required property bool unavailable
    required property bool current
    property TrackListModel rows

    objectName: "card-" + trackId
    implicitHeight: 56 + 12
    radius: 10
    color: hover.hovered ? Kit.pal.hover : current ? Kit.pal.chip : "transparent"
    Behavior on color { ColorAnimation { duration: 120 } }
    Accessible.name: name
    Accessible.role: Accessible.Button

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: if (card.rows && !card.unavailable) card.rows.play(card.index)
    }
    SongMenuArea {
        objectName: "songMenuArea"
        anchors.fill: parent
        filler: menu => {
            const rows = card.rows
            if (rows)
                menu.fillFrom(rows.menu(card.index), act => rows.pickMenu(act))
        }
    }

    Rectangle {
        id: art
        x: 6
        y: 6
        width: 56
        height: 56
        radius: 8
        color: "transparent"
        ArtImage {
            anchors.fill: parent
            fill: ArtImage.Gradient
            fillColor: Kit.pal.hover
            source: card.cover
            title: card.name
            px: 96
            radius: 8
        }
    }
    TrackLines {
        x: art.x + art.width + 12
        width: card.width - x - 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        name: card.name
        artists: card.artists
        links: card.artistLinks
        current: card.current
        onLinkActivated: span => { if (card.rows) card.rows.openLink(card.index, span) }
        nameSize: Kit.type.lead
        artistSize: 12
    }
}
