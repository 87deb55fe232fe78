import QtQuick
import Vozo

// One of the root view's layers (a dialog, the peek drawer, the search
// panel), built the first time it is asked for and let go once it has stayed
// closed a while: what is not shown costs nothing between uses, and a quick
// reopening, or the exit still playing, finds it in place.
Loader {
    id: slot

    // The layer's name in the router's registry.
    required property string name
    // Whether the layer is asked for now.
    property bool wanted: false
    // How long a closed layer stays built.
    property int keep: 2000

    objectName: slot.name + "Slot"
    active: false
    source: slot.active ? App.router.layerOf(slot.name) : ""
    onWantedChanged: slot.settle()
    Component.onCompleted: slot.settle()
    onLoaded: App.timelineMark("layer-" + slot.name)

    function settle() {
        if (slot.wanted) {
            drop.stop()
            slot.active = true
        } else if (slot.active) {
            drop.restart()
        }
    }

    Timer {
        id: drop
        interval: slot.keep
        onTriggered: if (!slot.wanted) slot.active = false
    }
}
