pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The dimming veil over the whole window and, above it, the rounded drawer
// along the right edge that slides in and out; its one body is given each
// target and depth in turn. Hidden once it has slid out.
Item {
    id: overlay
    objectName: "peek-overlay"
    visible: !gone

    // Built closed, then opened, so that the drawer slides in.
    property bool entered: false
    readonly property bool shown: entered && App.peek.open
    // Closed and slid out: the layer may go.
    readonly property bool gone: entered && !App.peek.open && Number(veilMotion.value) <= 0 && Number(drawerMotion.value) <= 0
    Component.onCompleted: entered = true

    MotionValue {
        id: veilMotion
        objectName: "veilMotion"
        duration: 220
        ease: [0.22, 1, 0.36, 1]
        target: overlay.shown ? 1.0 : 0.0
    }
    MotionValue {
        id: drawerMotion
        objectName: "drawerMotion"
        duration: 280
        ease: [0.22, 1, 0.36, 1]
        target: overlay.shown ? 1.0 : 0.0
    }

    Rectangle {
        objectName: "peek-veil"
        anchors.fill: parent
        color: Kit.pal.peekScrim
        opacity: Number(veilMotion.value)
        Accessible.role: Accessible.Button
        Accessible.name: Kit.T("Dismiss", Kit.language)
        MouseArea {
            anchors.fill: parent
            onClicked: App.peek.closePeek()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: drawer
        objectName: "peek-drawer"
        width: Math.min(560, Math.max(420, overlay.width * 0.52))
        y: 14
        height: overlay.height - 28
        x: overlay.width - 14 - width + 460 * (1 - Number(drawerMotion.value))
        opacity: Number(drawerMotion.value)

        // Drawn from one small blurred picture for the run: the drop shadow
        // blurred a window-high texture whenever a drawer was made.
        BoxShadow {
            anchors.fill: parent
            corner: 20
            blur: 36
            offsetY: 12
            reach: 36
            color: Kit.pal.peekShadow
            // The drawer's own box hides the middle.
            covered: 20
        }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Kit.pal.bg
        }
        RoundClip {
            id: clipBox
            anchors.fill: parent
            radius: 20
            contentWidth: width
            contentHeight: height
            PeekBodyView {
                width: clipBox.width
                height: clipBox.height
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: "transparent"
            border.width: 1
            border.color: Kit.pal.line
        }
    }
}
