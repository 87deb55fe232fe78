pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A song's "More" button: opens the song menu below itself on a click, or
// from the keyboard (Return, Enter or the menu key) once it has the focus.
// `filler` fills the menu as it opens (see CoverMenu).
IconButton {
    id: root

    property var filler
    readonly property alias menu: menu

    glyph: "more-horizontal"
    label: Kit.T("More", Kit.language)
    Accessible.role: Accessible.ButtonMenu

    function openMenu() {
        menu.popup(root, 0, root.height)
    }

    onClicked: openMenu()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Menu) {
            event.accepted = true
            root.openMenu()
        }
    }

    CoverMenu {
        id: menu
        objectName: "songMenu"
        filler: root.filler
    }
}
