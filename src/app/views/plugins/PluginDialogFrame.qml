pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vozo.Kit

// A modal dialog of the plug-in views over the whole window: the window's
// page frosted under a dim scrim, and a panel that springs in from a little
// smaller and fades out the same way. Escape or a press beside the panel
// asks to dismiss it. Its children stack in the panel's column.
Item {
    id: frame

    // Shown while true; its owner sets it back when `dismissed` comes.
    property bool shown: false
    property real panelWidth: 380
    default property alias content: column.data
    readonly property Item panel: panelBox
    signal dismissed()
    // Return or Enter reached the dialog unclaimed by its fields.
    signal returnPressed()

    // The page beneath: the main box, found once the dialog first opens.
    property Item backdrop: null
    function findMain(item: Item): Item {
        if (!item)
            return null
        if (item.objectName === "main")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findMain(item.children[i])
            if (found)
                return found
        }
        return null
    }

    MotionValue {
        id: pose
        spring: 500
        bounce: 0.15
        // Its last two hundredths move the panel less than a pixel: it stops
        // there, and the window draws nothing more while the dialog stands.
        precision: 0.02
        target: frame.shown ? 1 : 0
        onAtRestChanged: if (atRest && !frame.shown) popup.close()
    }
    onShownChanged: follow()
    // A change of theme repaints the page beneath, which the still picture
    // would otherwise keep in the old colours under the new scrim. Its
    // colours fade over a few frames: the picture is taken again once they
    // have settled.
    readonly property bool dark: Kit.dark
    onDarkChanged: if (popup.visible) settling.restart()
    // The frosted picture, drawn fully, hides the whole page beneath: the
    // window may leave the page out then. Never while the picture is being
    // taken, which draws the page, nor while the theme settles.
    readonly property bool covers: popup.visible && !frost.taking && !settling.running
        && frame.backdrop !== null && Number(pose.value) >= 2 / 3
    Timer {
        id: settling
        interval: 400
        onTriggered: frost.refresh()
    }
    Component.onCompleted: follow()
    function follow() {
        if (shown && !popup.visible) {
            // Walking the window's items costs the opening frame: once is
            // enough while the page's box stands.
            if (!frame.backdrop)
                frame.backdrop = frame.findMain(frame.Window.window ? frame.Window.window.contentItem : null)
            frost.refreshAfterFrame()
            popup.open()
        } else if (!shown && popup.visible && pose.atRest) {
            popup.close()
        }
    }

    Popup {
        id: popup
        parent: frame
        x: 0
        y: 0
        width: frame.width
        height: frame.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.CloseOnEscape
        enter: null
        exit: null
        // Escape closes the popup itself: the owner hears it as a dismissal.
        onClosed: if (frame.shown) frame.dismissed()

        // The pieces carry ids, so they are made at once, not deferred.
        background: Item {  // qmllint disable
            opacity: Number(pose.value) > 0 ? Math.min(1, Number(pose.value) * 1.5) : 0
            // The page under a modal dialog stands still: its frosted picture
            // is taken once as the dialog opens and then drawn as it is.
            BackdropBlur {
                id: frost
                anchors.fill: parent
                source: frame.backdrop
                radius: 8
                live: false
                kept: true
                visible: frame.backdrop !== null
            }
            Rectangle {
                objectName: "scrim"
                anchors.fill: parent
                color: Kit.pal.dialogScrim
            }
        }

        contentItem: Item {  // qmllint disable
            id: area
            focus: true
            Keys.onReturnPressed: frame.returnPressed()
            Keys.onEnterPressed: frame.returnPressed()
            TapHandler {
                onTapped: (point, button) => {
                    const p = panelBox.mapFromItem(area, point.position)
                    if (p.x < 0 || p.y < 0 || p.x > panelBox.width || p.y > panelBox.height)
                        frame.dismissed()
                }
            }
            Item {
                id: panelBox
                objectName: "dialogPanel"
                width: frame.panelWidth
                height: column.implicitHeight + 48
                x: Math.round((area.width - width) / 2)
                y: Math.round((area.height - height) / 2)
                opacity: Math.max(0, Math.min(1, Number(pose.value)))
                scale: frame.shown ? 0.94 + 0.06 * Number(pose.value) : 0.96 + 0.04 * Number(pose.value)

                RectangularGlow {
                    x: 12
                    y: 12 + 24
                    width: parent.width - 24
                    height: parent.height - 24
                    glowRadius: 30
                    spread: 0
                    cornerRadius: 18 + glowRadius
                    color: Kit.pal.dialogShadow
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 18
                    color: Kit.pal.bg
                    border.width: 1
                    border.color: Kit.pal.line
                }
                Column {
                    id: column
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 10
                }
            }
        }
    }
}
