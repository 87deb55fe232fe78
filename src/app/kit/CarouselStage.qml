import QtQuick
import Vozo.Kit

// A carousel's stage: hands each press, move and release of the primary
// button to the motion once, through a passive grab that leaves the covers'
// buttons their own clicks (a cover hands nothing on itself), and the
// mostly horizontal wheel and touchpad gestures over it. An open hand, a
// closed one while dragging.
//
// The handler lies above the covers: a handler only takes a point that no
// item grabbed yet, and a parent's handlers see a press after its children,
// so under the covers it would never see a press that lands on one.
Item {
    id: stage

    required property CarouselMotion motion

    Item {
        anchors.fill: parent
        // Above every cover's pose.
        z: 1000

        PointHandler {
            id: pointer
            objectName: "carouselPointer"
            acceptedButtons: Qt.LeftButton
            // The pressed point is already taken when the handler turns active.
            onActiveChanged: {
                if (active)
                    stage.motion.press(point.position.x)
                else
                    stage.motion.release()
            }
            onPointChanged: {
                if (active)
                    stage.motion.move(point.position.x)
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: stage.motion.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        // Pixels as a page scrolls them: a positive x brings later items
        // forward. X11 sends no phases, so there the timer ends each gesture.
        onWheel: wheel => {
            const dx = -(wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x)
            const dy = -(wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y)
            wheel.accepted = stage.motion.scroll(dx, dy, wheel.phase === Qt.ScrollMomentum)
        }
    }
}
