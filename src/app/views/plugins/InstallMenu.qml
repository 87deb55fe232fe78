import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The plug-ins page's "Install" pill and its menu: from GitHub, a folder or
// a zip, and the plug-ins folder in the file browser.
T.AbstractButton {
    id: pill
    objectName: "install-menu"

    readonly property PluginInstaller inst: App.pluginInstaller

    implicitHeight: 32
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    topPadding: 0
    bottomPadding: 0
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: Kit.T("Install a Plugin", Kit.language)
    Accessible.role: Accessible.Button
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: Kit.T("Install a Plugin", Kit.language)
    scale: feedback.value

    MotionValue {
        id: feedback
        motion: "softSpring"
        target: pill.pressed && !Kit.reduceMotion ? 0.96 : 1
    }

    background: Rectangle {
        radius: 16
        color: pill.hovered ? Kit.pal.buttonHover : Kit.pal.button
    }
    contentItem: Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: "plus"
            button: pill
            color: Kit.pal.onButton
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Kit.T("Install", Kit.language)
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            font.weight: 600
            color: Kit.pal.onButton
            maximumLineCount: 1
        }
    }

    // Made at the first click, with the page built anew at every opening.
    onClicked: {
        menu.active = true
        const shown = menu.item as Menu
        shown.popup(pill, 0, pill.height + 4)
    }

    // The loader owns the menu, so that it lives as long as the button.
    // Qt 6.4's Loader refuses a bound component: the menu reads the
    // button's ids unbound.
    // qmllint disable unqualified
    Loader {
        id: menu
        active: false
        sourceComponent: Menu {
            objectName: "installMenu"
            MenuItem {
                objectName: "fromGitHub"
                text: Kit.T("From GitHub…", Kit.language)
                enabled: !pill.inst.busy
                onTriggered: pill.inst.askForRepo()
            }
            MenuItem {
                objectName: "fromFolder"
                text: Kit.T("From a Folder…", Kit.language)
                enabled: !pill.inst.busy
                onTriggered: pill.inst.installFromDisk(true)
            }
            MenuItem {
                objectName: "fromZip"
                text: Kit.T("From a Zip…", Kit.language)
                enabled: !pill.inst.busy
                onTriggered: pill.inst.installFromDisk(false)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "showPluginsFolder"
                text: Kit.T("Show Plugins Folder", Kit.language)
                onTriggered: pill.inst.showPluginsFolder()
            }
        }
    }
    // qmllint enable unqualified
}
