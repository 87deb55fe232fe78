pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// The red "Remove" pill of a registry entry.
T.AbstractButton {
    id: pill
    objectName: "registry-remove"

    implicitHeight: 26
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    scale: pressed && !Kit.reduceMotion ? 0.96 : 1
    background: Rectangle {
        radius: 13
        color: pill.hovered && pill.enabled ? Kit.pal.dangerTint : "transparent"
    }
    contentItem: Text {
        text: Kit.T("Remove", Kit.language)
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Kit.type.small
        font.weight: 600
        color: Kit.pal.dangerText
    }
}
