pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// One row of an album grid: up to `columns` equal cards, 20 px apart, with
// 24 px below before the next row.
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
            model: row.cards
            AlbumCard {
                required property var modelData
                width: row.cardWidth
                album: modelData
                onPlayAsked: (id, shuffle) => row.playAsked(id, shuffle)
                onOpenAsked: id => row.openAsked(id)
            }
        }
    }
}
