pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// Playlist cards five to a row, 20 apart across and 24 down, each a fifth of
// `span` less the gaps, one for each playlist record of `entries`.
Grid {
    id: grid

    property var entries: []
    // A function giving an entry's card actions; the playlist's own without.
    property var actionsOf: null
    // The width that five cards and their gaps fill.
    property real span: width

    // A card without its own actions asks to play, shuffle or open its
    // playlist record.
    signal play(var playlist)
    signal shuffle(var playlist)
    signal open(var playlist)

    columns: 5
    columnSpacing: 20
    rowSpacing: 24

    Repeater {
        model: grid.entries
        PlaylistCard {
            required property var modelData
            width: (grid.span - 4 * grid.columnSpacing) / 5
            playlist: modelData
            // A callback handed in: qmllint cannot know it is one.
            coverActions: grid.actionsOf ? grid.actionsOf(modelData) : null  // qmllint disable
            onPlay: grid.play(modelData)
            onShuffle: grid.shuffle(modelData)
            onOpen: grid.open(modelData)
        }
    }
}
