import QtQuick
import Vozo.Kit

// One row of a section's cards in equal columns 20 px apart: albums,
// artists, playlists, link cards, and the cover cards of shows and
// stations. A row with fewer cards keeps the width of a full one.
Item {
    id: row
    // The row kind's number (see browse rows): 6 albums, 7 artists,
    // 8 playlists, 10 shows, 11 stations, 14 links.
    property int kind: 6
    property var cards: []
    property int columns: 5
    readonly property real cardWidth: columns > 0 ? (width - 24 - 20 * (columns - 1)) / columns : 0

    signal openAlbum(string id)
    signal playAlbum(string id, bool shuffle)
    signal openArtist(string id)
    signal playlistPlay(string id)
    signal playlistShuffle(string id)
    signal playlistOpen(string id)
    signal openLink(string page)
    // A station card's play and open both start its station; a show card
    // plays its show or opens its page.
    signal playStation(var card)
    signal playShow(string id)
    signal openShow(string id)

    implicitHeight: cardsRow.implicitHeight + 24

    // Qt 6.4's Loader refuses a bound component: each card reads the row
    // and its cell unbound.
    // qmllint disable unqualified
    Grid {
        id: cardsRow
        x: 12
        columns: Math.max(1, row.columns)
        columnSpacing: 20
        rowSpacing: 24
        Repeater {
            model: row.cards
            Loader {
                id: cell
                required property var modelData
                width: row.cardWidth
                sourceComponent: row.kind === 6 ? album : row.kind === 7 ? artist : row.kind === 8 ? playlist : cover
                Component {
                    id: album
                    AlbumCard {
                        album: cell.modelData
                        onPlayAsked: (id, shuffle) => row.playAlbum(id, shuffle)
                        onOpenAsked: id => row.openAlbum(id)
                    }
                }
                Component {
                    id: artist
                    ArtistCard {
                        artistId: cell.modelData.id
                        name: cell.modelData.name
                        cover: cell.modelData.image
                        onClicked: row.openArtist(cell.modelData.id)
                    }
                }
                Component {
                    id: playlist
                    PlaylistCard {
                        playlist: cell.modelData
                        onPlay: row.playlistPlay(cell.modelData.id)
                        onShuffle: row.playlistShuffle(cell.modelData.id)
                        onOpen: row.playlistOpen(cell.modelData.id)
                    }
                }
                Component {
                    id: cover
                    CoverCardFull {
                        objectName: row.kind === 14 ? "link-" + cell.modelData.page : "cover-" + cell.modelData.id
                        title: cell.modelData.title
                        image: cell.modelData.image
                        subtitle: cell.modelData.subtitle
                        actions: row.kind === 14 ? { open: () => row.openLink(cell.modelData.page) }
                               : row.kind === 11 ? { play: () => row.playStation(cell.modelData), open: () => row.playStation(cell.modelData) }
                               : row.kind === 10 ? { play: () => row.playShow(cell.modelData.id), open: () => row.openShow(cell.modelData.id) }
                               : ({})
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
