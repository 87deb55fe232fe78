import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// The "more" button of an installed plug-in and its menu: check for
// updates (plug-ins from GitHub), show its folder, remove it.
IconButton {
    id: more
    objectName: "more"

    PluginFacts {
        id: facts
        library: more.library
    }

    required property Library library
    readonly property PluginInstaller inst: App.pluginInstaller
    // Read when the menu opens: the origin lives on disk.
    property bool fromGitHub: false

    glyph: "more-horizontal"
    size: 16
    color: Kit.pal.muted
    label: Kit.T("More for %s", Kit.language).replace("%s", () => library ? library.name : "")

    // Most cards' menus are never opened: each is made at its first click.
    onClicked: {
        fromGitHub = inst.hasGitHubOrigin(library)
        menu.active = true
        const shown = menu.item as Menu
        shown.popup(more, 0, more.height + 4)
    }

    // The loader owns the menu, so that it lives as long as the button.
    // Qt 6.4's Loader refuses a bound component: the menu reads the
    // button's ids unbound.
    // qmllint disable unqualified
    Loader {
        id: menu
        active: false
        sourceComponent: Menu {
            objectName: "pluginMenu"
            MenuItem {
                objectName: "checkForUpdates"
                text: Kit.T("Check for Updates", Kit.language)
                visible: more.fromGitHub
                height: visible ? implicitHeight : 0
                enabled: facts.checked !== 1 && !facts.changing
                onTriggered: more.inst.checkPluginUpdate(more.library)
            }
            MenuItem {
                objectName: "showFolder"
                text: Kit.T("Show Folder", Kit.language)
                onTriggered: more.inst.showFolder(more.library)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "remove"
                text: Kit.T("Remove…", Kit.language)
                enabled: facts.removable
                onTriggered: more.inst.askRemove(more.library)
            }
        }
    }
    // qmllint enable unqualified
}
