pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The round remove button that shows while its card is hovered; never for
// the only source or a plug-in being updated or removed.
T.AbstractButton {
    id: button
    objectName: "hover-remove"

    PluginFacts {
        id: facts
        library: button.library
    }

    required property Library library
    property bool cardHovered
    readonly property bool busy: !facts.removable
    readonly property bool shown: cardHovered && !busy

    implicitWidth: 30
    implicitHeight: 30
    enabled: shown
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 120 } }
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: Kit.T("Remove %s", Kit.language).replace("%s", () => library.name)
    Accessible.role: Accessible.Button
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: Kit.T("Remove Plugin", Kit.language)
    scale: pressed && !Kit.reduceMotion ? 0.92 : 1

    background: Rectangle {
        radius: 15
        color: button.hovered ? Kit.pal.dangerTint : "transparent"
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            width: 15
            height: 15
            name: "trash"
            color: Kit.pal.dangerText
        }
    }
    onClicked: App.pluginInstaller.askRemove(library)
}
