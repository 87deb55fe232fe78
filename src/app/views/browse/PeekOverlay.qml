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
        active: false
        sourceComponent: Component { PeekDrawer {} }
        Component.onCompleted: drawer.active = App.peek.open
        // Stays after the drawer closes until the slide out has ended.
        function drop() {
            const shown = drawer.item as PeekDrawer
            if (shown !== null && shown.gone && !App.peek.open)
                drawer.active = false
        }
        Connections {
            target: App.peek
            function onOpenChanged() { if (App.peek.open) drawer.active = true }
        }
        Connections {
            target: drawer.item as PeekDrawer
            function onGoneChanged() { later.restart() }
        }
        // Not from inside the drawer's own change.
        Timer {
            id: later
            interval: 0
            onTriggered: drawer.drop()
        }
    }
}
