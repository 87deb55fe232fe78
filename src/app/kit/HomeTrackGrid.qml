pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The first songs of a home section, two to a row; a click plays only these.
Item {
    id: root
    property TrackListModel tracks
    implicitHeight: grid.implicitHeight + 12
    Grid {
        id: grid
        objectName: "trackGrid"
        x: 12
        width: root.width - 24
        columns: 2
        columnSpacing: 28
        rowSpacing: 14
        Repeater {
            model: root.tracks
            HomeTrackCard {
                width: (grid.width - 28) / 2
                rows: root.tracks
            }
        }
    }
}
