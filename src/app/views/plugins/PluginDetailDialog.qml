pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vozo
import Vozo.Kit

// The plug-in detail dialog: a modal panel over the frosted window that
// shows an installed source or a registry entry. Escape or a press beside
// the panel closes it. The body is built again only when what it shows
// changes, and empties at once when the shown source goes.
Item {
    id: dialog
    objectName: "pluginDetailDialog"

    readonly property PluginDetail detail: App.pluginDetail
    readonly property bool shown: detail.open
    readonly property Item panel: panelBox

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
        target: dialog.shown ? 1 : 0
        onAtRestChanged: if (atRest && !dialog.shown) popup.close()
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
        && dialog.backdrop !== null && Number(pose.value) >= 2 / 3
    Timer {
        id: settling
        interval: 400
        onTriggered: frost.refresh()
    }
    Component.onCompleted: {
        follow()
        rebuild()
    }
    function follow() {
        if (shown && !popup.visible) {
            // Walking the window's items costs the opening frame: once is
            // enough while the page's box stands.
            if (!dialog.backdrop)
                dialog.backdrop = dialog.findMain(dialog.Window.window ? dialog.Window.window.contentItem : null)
            frost.refreshAfterFrame()
            popup.open()
        } else if (!shown && popup.visible && pose.atRest) {
            popup.close()
        }
    }
    function rebuild() {
        body.source = ""
        const lib = detail.library
        if (lib !== null)
            body.setSource("InstalledDetailContent.qml", { library: lib })
        else if (detail.keyEntry !== "")
            body.setSource("CommunityDetailContent.qml", { entry: detail.listing })
    }
    Connections {
        target: dialog.detail
        function onKeyChanged() { dialog.rebuild() }
    }

    Popup {
        id: popup
        parent: dialog
        x: 0
        y: 0
        width: dialog.width
        height: dialog.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.CloseOnEscape
        enter: null
        exit: null
        // Escape closes the popup itself: that is a dismissal.
        onClosed: if (dialog.shown) dialog.detail.closePluginDetail()

        // The pieces carry ids, so they are made at once, not deferred.
        background: Item {  // qmllint disable
            opacity: Number(pose.value) > 0 ? Math.min(1, Number(pose.value) * 1.5) : 0
            // The page under the dialog stands still: its frosted picture is
            // taken once as the dialog opens and then drawn as it is.
            BackdropBlur {
                id: frost
                anchors.fill: parent
                source: dialog.backdrop
                radius: 8
                live: false
                kept: true
                visible: dialog.backdrop !== null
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
            TapHandler {
                onTapped: (point, button) => {
                    const p = panelBox.mapFromItem(area, point.position)
                    if (p.x < 0 || p.y < 0 || p.x > panelBox.width || p.y > panelBox.height)
                        dialog.detail.closePluginDetail()
                }
            }
            Item {
                id: panelBox
                objectName: "plugin-detail"
                Accessible.role: Accessible.Dialog
                width: Math.min(680, Math.round(area.width * 0.92))
                height: Math.min(Math.floor(area.height * 0.88), Math.max(400, body.item ? (body.item as Item).implicitHeight : 0))
                x: Math.round((area.width - width) / 2)
                y: Math.round((area.height - height) / 2)
                opacity: Math.max(0, Math.min(1, Number(pose.value)))
                scale: dialog.shown ? 0.94 + 0.06 * Number(pose.value) : 0.96 + 0.04 * Number(pose.value)

                RectangularGlow {
                    x: 7
                    y: 7 + 14
                    width: parent.width - 14
                    height: parent.height - 14
                    glowRadius: 14
                    spread: 0
                    cornerRadius: 20 + glowRadius
                    color: Kit.pal.dialogShadow
                }
                Rectangle {
                    id: face
                    anchors.fill: parent
                    radius: 20
                    color: Kit.pal.bg
                }
                // The content clipped to the panel's rounded shape.
                RoundClip {
                    anchors.fill: parent
                    radius: 20
                    contentWidth: width
                    contentHeight: height
                    Loader {
                        id: body
                        objectName: "detailBody"
                        anchors.fill: parent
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
    }
}
