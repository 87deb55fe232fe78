import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The "Sources" button: the current source's account picture (or the
// user glyph) and the sources menu it opens: a row per enabled source to
// switch to it, sign-out on the signed-in ones, and "My Page" or the
// sign-in entry of the current source.
T.AbstractButton {
    id: root
    objectName: "source-menu-trigger"
    width: 32
    height: 32
    hoverEnabled: true
    Accessible.name: Kit.T("Sources", Kit.language)
    Accessible.role: Accessible.Button
    ToolTip.text: Kit.T("Sources", Kit.language)
    ToolTip.visible: hovered
    ToolTip.delay: 600
    onClicked: App.shell.accountOpen = !App.shell.accountOpen
    scale: pressed && !Kit.reduceMotion ? 0.94 : 1
    Behavior on scale {
        NumberAnimation { duration: 150 }
    }

    background: Rectangle {
        radius: 16
        color: App.shell.accountOpen ? Kit.pal.press : root.hovered ? Kit.pal.hover : "transparent"
    }
    contentItem: Item {
        Avatar {
            objectName: "accountAvatar"
            anchors.centerIn: parent
            visible: Accounts.avatar !== ""
            size: 28
            source: Accounts.avatar
            placeholder: Kit.pal.sidebar
        }
        // Without an account picture, the program's own, as the local
        // library's row shows it.
        Rectangle {
            anchors.centerIn: parent
            visible: Accounts.avatar === ""
            width: 28
            height: 28
            radius: 14
            color: Kit.pal.sidebar
            Image {
                objectName: "programPicture"
                anchors.fill: parent
                source: "image://kit/vozo-avatar"
                sourceSize.width: 84
                sourceSize.height: 84
                fillMode: Image.PreserveAspectCrop
            }
        }
    }

    Popup {
        id: pop
        objectName: "source-menu"
        parent: root
        width: 228
        padding: 8
        property bool above: false
        onAboutToShow: {
            const origin = root.mapToItem(null, 0, 0)
            above = root.Window.height - (origin.y + root.height + 8) < implicitHeight && origin.y > implicitHeight + 8
        }
        x: root.width - width
        y: above ? -implicitHeight - 8 : root.height + 8
        visible: App.shell.accountOpen
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        onClosed: App.shell.accountOpen = false
        onOpened: {
            const first = menu.children.length > 0 ? rowsRepeater.itemAt(0) : null
            if (first)
                first.chooseButton.forceActiveFocus(Qt.TabFocusReason)  // qmllint disable
        }
        background: Rectangle {
            radius: 22
            color: Kit.dark ? Kit.pal.sidebar : Kit.pal.bg
            border.width: 1
            border.color: Kit.pal.barLine
        }
        Column {
            id: menu
            spacing: 2
            Accessible.role: Accessible.PopupMenu
            Accessible.name: Kit.T("Sources", Kit.language)
            // Up and Down wrap around the focusable items; Home and End.
            function items() {
                const out = []
                for (let i = 0; i < rowsRepeater.count; ++i) {
                    const r = rowsRepeater.itemAt(i)
                    if (!r)
                        continue
                    out.push(r.chooseButton)  // qmllint disable
                    if (r.signOutButton.visible)  // qmllint disable
                        out.push(r.signOutButton)  // qmllint disable
                }
                if (entryItem.visible)
                    out.push(entryItem)
                return out
            }
            function move(step: int, to: int) {
                const all = menu.items()
                if (all.length === 0)
                    return
                let at = all.findIndex(it => it.activeFocus)
                if (to === 0)
                    at = 0
                else if (to === 1)
                    at = all.length - 1
                else
                    at = ((at < 0 ? (step > 0 ? -1 : 0) : at) + step + all.length) % all.length
                all[at].forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onUpPressed: menu.move(-1, -1)
            Keys.onDownPressed: menu.move(1, -1)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Home) {
                    menu.move(0, 0)
                    event.accepted = true
                } else if (event.key === Qt.Key_End) {
                    menu.move(0, 1)
                    event.accepted = true
                }
            }

            Repeater {
                id: rowsRepeater
                model: Accounts.rows
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    property alias chooseButton: choose
                    property alias signOutButton: signOut
                    objectName: "source-" + modelData.id
                    width: 228 - 16
                    height: 40
                    radius: 14
                    color: modelData.current || choose.visualFocus ? Kit.pal.press : choose.hovered ? Kit.pal.hover : "transparent"
                    T.AbstractButton {
                        id: choose
                        objectName: "choose-" + row.modelData.id
                        anchors.left: parent.left
                        anchors.right: signOut.visible ? signOut.left : parent.right
                        height: 40
                        hoverEnabled: true
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: row.modelData.name
                        onClicked: Accounts.choose(row.modelData.id)
                        contentItem: Row {
                            leftPadding: 12
                            rightPadding: 10
                            spacing: 10
                            Item {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                Avatar {
                                    visible: !row.modelData.local && row.modelData.avatar !== ""
                                    size: 20
                                    source: row.modelData.avatar
                                }
                                ArtImage {
                                    visible: !row.modelData.local && row.modelData.avatar === "" && row.modelData.icon !== ""
                                    width: 20
                                    height: 20
                                    radius: 10
                                    px: 60
                                    source: row.modelData.icon
                                    fillColor: Kit.pal.sidebar
                                }
                                Image {
                                    objectName: "programAvatar"
                                    visible: row.modelData.local
                                    anchors.fill: parent
                                    source: "image://kit/vozo-avatar"
                                    sourceSize.width: 60
                                    sourceSize.height: 60
                                    fillMode: Image.PreserveAspectCrop
                                }
                                Icon {
                                    objectName: "radioTower"
                                    visible: !row.modelData.local && row.modelData.avatar === "" && row.modelData.icon === ""
                                    anchors.fill: parent
                                    name: "radio-tower"
                                    color: Kit.pal.text
                                }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(0, choose.width - 12 - 10 - 20 - 10)
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: Kit.type.bodyLarge
                                font.weight: 600
                                color: Kit.pal.text
                            }
                        }
                        background: Item {}
                    }
                    T.AbstractButton {
                        id: signOut
                        objectName: "sign-out-" + row.modelData.id
                        visible: row.modelData.signOut
                        anchors.right: parent.right
                        anchors.rightMargin: 5
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        hoverEnabled: true
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: row.modelData.signOutLabel
                        onClicked: Accounts.signOutOf(row.modelData.id)
                        background: Rectangle {
                            radius: 15
                            color: signOut.hovered ? Kit.pal.hover : signOut.visualFocus ? Kit.pal.press : "transparent"
                        }
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                width: 14
                                height: 14
                                name: "log-out"
                                color: Kit.pal.muted
                            }
                        }
                    }
                }
            }
            Rectangle {
                objectName: "divider"
                visible: Accounts.entry !== 0
                x: 8
                width: 228 - 16 - 16
                height: visible ? 1 : 0
                color: Kit.pal.barLine
            }
            T.AbstractButton {
                id: entryItem
                objectName: Accounts.entry === 1 ? "my-page" : "sign-in-entry"
                visible: Accounts.entry !== 0
                width: 228 - 16
                height: visible ? 34 : 0
                hoverEnabled: true
                Accessible.role: Accessible.MenuItem
                Accessible.name: Accounts.entry === 1 ? Kit.T("My Page", Kit.language) : Accounts.signInLabel
                onClicked: Accounts.entry === 1 ? Accounts.openMyPage() : Accounts.signInCurrent()
                background: Rectangle {
                    radius: 12
                    color: entryItem.hovered ? Kit.pal.hover : entryItem.visualFocus ? Kit.pal.press : "transparent"
                }
                contentItem: Row {
                    leftPadding: 12
                    spacing: 9
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 15
                        height: 15
                        name: "user"
                        color: Kit.pal.muted
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Accounts.entry === 1 ? Kit.T("My Page", Kit.language) : Accounts.signInLabel
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.type.body
                        color: Kit.pal.text
                    }
                }
            }
        }
    }
}
