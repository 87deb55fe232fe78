import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vozo.Kit

// The frame every modal dialog shares: the window beneath blurred and
// darkened, and a panel that springs in from 0.94 and out to 0.96 while it
// fades. The owner binds `open` and clears it on closeAsked (Escape, or a
// click on the backdrop); the content goes into the panel's column.
Item {
    id: host

    property bool open: false
    // The window's content beneath the dialog, to blur; never an item that
    // holds the dialog's popup.
    property Item backdropSource
    // The panel's key.
    property string key
    property real panelWidth: 360
    property real spacing: 16
    default property alias content: holder.data

    // Escape or a click on the backdrop.
    signal closeAsked()
    // The dialog has just opened: the owner focuses its field.
    signal shown()

    // 0 closed, 1 open, on the dialogs' spring.
    MotionValue {
        id: presence
        objectName: "presence"
        motion: "softSpring"
        target: 0
    }
    readonly property real t: Number(presence.value)

    // The popup exists only while the dialog shows: a closed popup kept
    // with the window breaks the window's teardown. The content waits in
    // the holder meanwhile, so the owner's ids and bindings live on.
    Item {
        id: holder
        visible: false
        width: host.panelWidth - 48
    }
    // The panel's column while the popup exists.
    property Item shownColumn: null
    function moveContent(from: Item, to: Item) {
        const items = []
        for (let i = 0; i < from.children.length; ++i)
            items.push(from.children[i])
        for (const item of items)
            item.parent = to
    }
    function follow() {
        if (host.open) {
            presence.target = 1
            shell.active = true
        } else {
            presence.target = 0
            if (presence.atRest)
                host.drop()
        }
    }
    function drop() {
        if (!shell.active)
            return
        if (host.shownColumn)
            host.moveContent(host.shownColumn, holder)
        host.shownColumn = null
        shell.active = false
    }
    onOpenChanged: follow()
    Component.onCompleted: if (host.open) follow()
    Connections {
        target: presence
        function onAtRestChanged() {
            if (presence.atRest && !host.open)
                host.drop()
        }
    }

    Loader {
        id: shell
        active: false
        // Qt 6.4's Loader refuses a bound component: the popup reads the
        // dialog's ids unbound.
        // qmllint disable unqualified
        sourceComponent: popupComponent
    }

    Component {
        id: popupComponent
        Popup {
            id: popup
            Component.onCompleted: {
                host.shownColumn = column
                host.moveContent(holder, column)
                open()
            }
            objectName: host.key + "-popup"
            parent: host
            x: 0
            y: 0
            width: host.width
            height: host.height
            padding: 0
            modal: true
            dim: false
            focus: true
            closePolicy: Popup.NoAutoClose
            enter: null
            exit: null
            onOpened: host.shown()

            background: Item {
                opacity: host.t
                BackdropBlur {
                    anchors.fill: parent
                    source: host.backdropSource
                    radius: 8
                    visible: host.backdropSource !== null
                }
                Rectangle {
                    anchors.fill: parent
                    color: Kit.pal.dialogScrim
                }
            }

            // The piece carries ids, so it is made at once, not deferred.
            contentItem: Item {  // qmllint disable
                // That line's marker ends the one above: unbound again.
                // qmllint disable unqualified
                id: area
                focus: true
                Keys.onEscapePressed: event => {
                    event.accepted = true
                    host.closeAsked()
                }
                TapHandler {
                    objectName: "backdropTap"
                    onTapped: (point, button) => {
                        const p = panel.mapFromItem(area, point.position)
                        if (p.x < 0 || p.y < 0 || p.x > panel.width || p.y > panel.height)
                            host.closeAsked()
                    }
                }

                Item {
                    anchors.fill: panel
                    opacity: panel.opacity
                    scale: panel.scale
                    RectangularGlow {
                        x: 12
                        y: 12 + 24
                        width: parent.width - 24
                        height: parent.height - 24
                        glowRadius: 30
                        spread: 0
                        cornerRadius: 18 + 30
                        color: Kit.pal.dialogShadow
                    }
                }
                Rectangle {
                    id: panel
                    objectName: host.key
                    anchors.centerIn: parent
                    width: Math.min(host.panelWidth, area.width - 32)
                    height: column.implicitHeight + 48
                    radius: 18
                    color: Kit.pal.bg
                    border.width: 1
                    border.color: Kit.pal.line
                    opacity: host.t
                    scale: host.open ? 0.94 + 0.06 * host.t : 0.96 + 0.04 * host.t
                    Column {
                        id: column
                        x: 24
                        y: 24
                        width: panel.width - 48
                        spacing: host.spacing
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
