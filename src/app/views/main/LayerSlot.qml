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
    // Whether the layer's files are compiled ahead, once the window has
    // drawn its first frame and then stood idle a while: its first opening
    // then only builds it. Nothing is built ahead, and the compiled files
    // stay with the engine for the next opening.
    property bool ahead: false
    // Files of the module the layer loads by name when it opens.
    property list<string> alsoAhead
    // The compiled components, held so that the engine's cache trims keep them.
    property var compiled: []
    // Whether the layer is built right after the window's first frame, and
    // then kept: for a layer that hides itself while closed and whose
    // opening must build nothing. Built while start-up still draws, in one
    // go: a build once the window stands still, or an incubation (the window
    // draws a frame for each of its slices), would draw frames of its own
    // into the quiet.
    property bool resident: false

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
        } else if (slot.active && !slot.resident) {
            drop.restart()
        }
    }

    function compileAhead() {
        const made = [Qt.createComponent(App.router.layerOf(slot.name), Component.Asynchronous)]
        for (let i = 0; i < slot.alsoAhead.length; ++i)
            made.push(Qt.createComponent(Qt.resolvedUrl(slot.alsoAhead[i]), Component.Asynchronous))
        slot.compiled = made
    }
    Connections {
        target: slot.Window.window
        enabled: slot.ahead && slot.compiled.length === 0 && !idle.running
        function onFrameSwapped() { idle.start() }
    }
    Connections {
        target: slot.Window.window
        enabled: slot.resident && !slot.active
        function onFrameSwapped() { residentBuild.start() }
    }
    // Not inside the swap's own signal.
    Timer {
        id: residentBuild
        interval: 0
        onTriggered: if (slot.resident && !slot.active) slot.active = true
    }
    Timer {
        id: idle
        interval: 1500
        onTriggered: if (slot.compiled.length === 0) slot.compileAhead()
    }

    Timer {
        id: drop
        interval: slot.keep
        onTriggered: if (!slot.wanted) slot.active = false
    }
}
