import QtQuick
import Vozo

// A source's feed as rows under the caller's header: per section its title,
// its songs and its cards five to a row. The page scroller moves it.
ListView {
    id: list

    // The rows and the songs of each section, as HomeModel gives them.
    property var sectionTracks

    objectName: "browseRows"
    interactive: false
    implicitHeight: contentHeight
    height: contentHeight
    spacing: 0

    // Qt 6.4's Loader refuses a bound component, and each row loads its
    // own: they read the list and the row by id, unbound.
    // qmllint disable unqualified
    delegate: Loader {
        id: row
        required property var modelData
        width: list.width
        sourceComponent: modelData.row === "title" ? title : modelData.row === "tracks" ? tracks : cards

        Component {
            id: title
            Text {
                text: row.modelData.text
                textFormat: Text.PlainText
                topPadding: 34
                bottomPadding: 14
                font.pixelSize: Kit.type.section
                font.weight: 700
                font.letterSpacing: -0.3
                color: Kit.pal.text
            }
        }
        Component {
            id: tracks
            Column {
                id: songsColumn
                readonly property TrackListModel songs: list.sectionTracks(row.modelData.section)
                x: -12
                width: row.width + 24
                Repeater {
                    model: songsColumn.songs
                    TrackRow {
                        width: songsColumn.width
                        rows: songsColumn.songs
                    }
                }
            }
        }
        Component {
            id: cards
            Row {
                spacing: 20
                bottomPadding: 24
                Repeater {
                    model: row.modelData.cards
                    Loader {
                        id: cell
                        required property var modelData
                        width: (row.width - 80) / 5
                        sourceComponent: cell.modelData.kind === "playlist" ? playlistCard : plainCard
                        Component {
                            id: playlistCard
                            PlaylistCard {
                                playlist: cell.modelData.playlist
                                onPlay: App.pageLoads.playlistPlay(App.library, playlist.id)
                                onShuffle: App.pageLoads.playlistShuffle(App.library, playlist.id)
                                onOpen: App.pageLoads.playlistOpen(playlist.id)
                            }
                        }
                        Component {
                            id: plainCard
                            CoverCard {
                                title: cell.modelData.title
                                image: cell.modelData.image
                                subtitle: cell.modelData.subtitle
                                open: () => list.openItem(cell.modelData.kind, cell.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    signal openItem(string kind, string id)
}
