pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The pill that offers a found update of a plug-in installed from GitHub;
// nothing while there is none. It reads "Updating…" while the update runs.
T.AbstractButton {
    id: pill
    objectName: "update"

    PluginFacts {
        id: facts
        library: pill.library
    }

    required property Library library
    readonly property PluginInstaller inst: App.pluginInstaller
    readonly property string available: facts.availableUpdate
    readonly property bool changing: facts.changing
    readonly property string caption: changing ? Kit.T("Updating…", Kit.language) : Kit.T("Update to %s", Kit.language).replace("%s", () => available)

    visible: available !== ""
    enabled: !changing
    implicitHeight: 28
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    topPadding: 0
    bottomPadding: 0
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: changing ? 0.55 : 1
    Accessible.name: caption
    Accessible.role: Accessible.Button
    scale: feedback.value

    MotionValue {
        id: feedback
        motion: "softSpring"
        target: pill.pressed && !Kit.reduceMotion ? 0.96 : 1
    }
    background: Rectangle {
        radius: 14
        color: pill.hovered && pill.enabled ? Kit.pal.buttonHover : Kit.pal.button
    }
    contentItem: Text {
        text: pill.caption
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.small
        font.weight: 600
        color: Kit.pal.onButton
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
    }
    onClicked: inst.updatePlugin(library)
}
