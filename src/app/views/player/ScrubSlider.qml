pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo

// A seek slider over a scrub state: follows the position while nobody
// touches it; a drag with the primary button seeks once at the release, a
// key step at once. `pointer` hears the pointer's x on press and in a drag.
T.Slider {
    id: root

    required property ScrubState state
    signal pointer(real x)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    from: 0
    to: Math.max(App.ps.durMs / 1000, 1)
    value: state.v
    Accessible.name: Kit.T("Progress", Kit.language)
    onMoved: {
        root.state.v = root.value
        if (root.pressed) root.pointer(root.visualPosition * root.width)
        else gesture.changed()
    }
    onPressedChanged: {
        if (!pressed) {
            gesture.release()
            return
        }
        gesture.press(Qt.LeftButton, root.pressedX)
        root.pointer(root.pressedX)
    }

    property real pressedX: 0
    TapHandler {
        acceptedButtons: Qt.LeftButton
        gesturePolicy: TapHandler.DragThreshold
        onPressedChanged: if (pressed) root.pressedX = point.position.x
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    ScrubGesture { id: gesture; state: root.state }
    handle: Item {}
}
