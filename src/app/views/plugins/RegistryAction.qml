pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// A registry entry's action: Install, Update, or the Installed mark.
Item {
    id: action

    property string entryId
    property string entryName
    property bool wide: false
    readonly property PluginPage pp: App.pluginPage
    readonly property int status: facts.status

    EntryFacts {
        id: facts
        entryId: action.entryId
    }

    implicitWidth: status === 1 ? mark.implicitWidth : button.implicitWidth
    implicitHeight: wide && status !== 1 ? 36 : 28

    CheckChip {
        id: mark
        objectName: "installedMark"
        anchors.verticalCenter: parent.verticalCenter
        visible: action.status === 1
        text: Kit.T("Installed", Kit.language)
    }
    T.AbstractButton {
        id: button
        objectName: "registry-action"
        readonly property bool busy: facts.busy
        // A fresh index can turn an installed entry's Install into Update.
        readonly property string caption: facts.caption
        visible: action.status !== 1
        width: action.wide ? action.width : implicitWidth
        implicitHeight: action.wide ? 36 : 28
        implicitWidth: leftPadding + rightPadding + implicitContentWidth
        leftPadding: 14
        rightPadding: 14
        topPadding: 0
        bottomPadding: 0
        enabled: !busy
        opacity: busy ? 0.55 : 1
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.name: (action.status === 2 ? Kit.T("Update %s", Kit.language) : Kit.T("Install %s", Kit.language)).replace("%s", () => action.entryName)
        Accessible.role: Accessible.Button
        scale: feedback.value
        MotionValue {
            id: feedback
            motion: "softSpring"
            target: button.pressed && !Kit.reduceMotion ? 0.96 : 1
        }
        background: Rectangle {
            radius: action.wide ? 18 : 14
            color: button.hovered && button.enabled ? Kit.pal.buttonHover : Kit.pal.button
        }
        contentItem: Text {
            objectName: "caption"
            text: button.caption
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Kit.type.small
            font.weight: 600
            color: Kit.pal.onButton
            maximumLineCount: 1
        }
        onClicked: action.pp.installEntry(action.entryId)
    }
}
