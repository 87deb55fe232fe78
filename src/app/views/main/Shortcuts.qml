pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The main window's keys, and the mouse's back and forward buttons. Qt runs
// neither of two enabled shortcuts on one key, so every key has exactly one
// Shortcut here and the choice between actions is made in its handler.
// Lies over the whole window but takes only the back and forward buttons.
MouseArea {
    id: keys
    objectName: "shortcuts"
    acceptedButtons: Qt.BackButton | Qt.ForwardButton
    onPressed: mouse => {
        if (mouse.button === Qt.BackButton)
            App.router.back()
        else
            App.router.goForward()
    }

    // Something lies over the pages; the volume popover counts too.
    readonly property bool covered: App.shell.overlayOpen || PlayerViews.volumeOpen
    // Typing into a field must not pause the music nor open the search.
    readonly property bool typing: App.shell.takesText(Window.activeFocusItem)

    // Space toggles once per press, whichever of this and the root view's
    // key handler takes it; a held key's repeats do nothing.
    function spaceKey(event) {
        if (event.key !== Qt.Key_Space || event.modifiers !== Qt.NoModifier)
            return
        if (App.shell.searchOpen || typing)
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            App.togglePlay()
    }

    Shortcut {
        objectName: "backKey"
        sequences: ["Back", "Ctrl+[", "Alt+Left"]
        onActivated: App.router.back()
    }
    Shortcut {
        objectName: "forwardKey"
        sequences: ["Forward", "Ctrl+]", "Alt+Right"]
        onActivated: App.router.goForward()
    }
    Shortcut {
        sequences: ["Ctrl+K", "Ctrl+F"]
        onActivated: App.search.openSpotlight()
    }
    Shortcut {
        sequence: "/"
        enabled: !App.shell.searchOpen && !keys.typing
        onActivated: App.search.openSpotlight()
    }
    Shortcut {
        objectName: "escapeKey"
        sequence: "Esc"
        // On the home page only an open card of the link deck takes it.
        enabled: App.peek.open || App.nowPlaying.open || (!keys.covered && (App.router.page !== Pages.Home || HomeDecks.escapeOffered))
        onActivated: App.shell.escape()
    }
    // The arrows step the playlists' carousel or the liked canvas; R spins
    // the canvas.
    readonly property bool onCanvas: App.router.page === Pages.Liked && !keys.covered && !keys.typing
    Shortcut {
        objectName: "leftKey"
        sequence: "Left"
        enabled: (App.router.page === Pages.Playlists && !keys.covered) || keys.onCanvas
        onActivated: {
            if (App.router.page === Pages.Playlists)
                App.playlists.stepCarousel(-1)
            else
                LikedCanvasState.step(-1, 0)
        }
    }
    Shortcut {
        objectName: "rightKey"
        sequence: "Right"
        enabled: (App.router.page === Pages.Playlists && !keys.covered) || keys.onCanvas
        onActivated: {
            if (App.router.page === Pages.Playlists)
                App.playlists.stepCarousel(1)
            else
                LikedCanvasState.step(1, 0)
        }
    }
    Shortcut {
        objectName: "upKey"
        sequence: "Up"
        enabled: keys.onCanvas
        onActivated: LikedCanvasState.step(0, -1)
    }
    Shortcut {
        objectName: "downKey"
        sequence: "Down"
        enabled: keys.onCanvas
        onActivated: LikedCanvasState.step(0, 1)
    }
    Shortcut {
        objectName: "spinKey"
        sequence: "R"
        enabled: keys.onCanvas
        onActivated: LikedCanvasState.spinNow()
    }
    Shortcut {
        objectName: "spaceKey"
        sequence: "Space"
        autoRepeat: false
        enabled: !App.shell.searchOpen && !keys.typing
        onActivated: App.togglePlay()
    }
    // Ctrl with a digit picks a tab of now playing; keypad digits come with
    // the keypad modifier, so they are bound as well.
    Repeater {
        model: 5
        delegate: Item {
            id: digit
            required property int index
            Shortcut {
                sequences: ["Ctrl+" + (digit.index + 1), "Ctrl+Num+" + (digit.index + 1)]
                enabled: App.nowPlaying.open && App.ps.hasTrack
                onActivated: App.nowPlaying.chooseTab(digit.index + 1)
            }
        }
    }
}
