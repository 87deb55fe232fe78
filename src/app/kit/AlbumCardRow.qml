pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// One row of an album grid: up to `columns` equal cards, 20 px apart, with
// 24 px below before the next row. The cards stay when the row is given
// other albums (a list reusing its rows), so scrolling makes no cards.
Item {
    id: row
    required property var cards
    property int columns: 5
    readonly property real cardWidth: (width - 20 * (columns - 1)) / columns
    signal playAsked(string id, bool shuffle)
    signal openAsked(string id)

    implicitHeight: cardsRow.implicitHeight + 24

    Row {
        id: cardsRow
        spacing: 20
        Repeater {
            model: row.columns
            AlbumCard {
                required property int index
                readonly property bool used: index < row.cards.length
                visible: used
                width: row.cardWidth
                album: used ? row.cards[index] : ({})
                onPlayAsked: (id, shuffle) => row.playAsked(id, shuffle)
                onOpenAsked: id => row.openAsked(id)
            }
        }
    }
}
