import QtQuick
import Vozo

// The peek drawer's layer over the main box: the drawer and its veil, built
// ahead of the first opening and kept, hidden while closed, so that an
// opening only fills it.
Item {
    id: layer
    objectName: "peekLayer"

    PeekDrawer {
        anchors.fill: parent
    }
}
