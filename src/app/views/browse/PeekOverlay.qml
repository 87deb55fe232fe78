import QtQuick
import Vozo

// The peek drawer's layer over the main box: the drawer and its veil,
// built when the drawer opens and dropped once its exit has played.
Item {
    id: layer
    objectName: "peekLayer"

    Loader {
        id: drawer
        objectName: "peekLoader"
        anchors.fill: parent
        // Stays after the drawer closes until the slide out has ended.
        active: App.peek.open || (drawer.item !== null && !(drawer.item as PeekDrawer).gone)
        sourceComponent: Component { PeekDrawer {} }
    }
}
