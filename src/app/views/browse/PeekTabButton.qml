pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// One side of the artist drawer's Songs and Albums switch.
T.AbstractButton {
    id: root

    required property string key
    property string label
    property bool selected: false

    objectName: "peek-tab-" + key
    implicitHeight: 26
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: label
    Accessible.role: Accessible.Button

    background: Rectangle {
        radius: 13
        color: root.selected ? Kit.pal.button : root.hovered ? Kit.pal.hover : "transparent"
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    contentItem: Text {
        text: root.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Kit.type.caption
        font.weight: 500
        color: root.selected ? Kit.pal.onButton : Kit.pal.muted
        Behavior on color { ColorAnimation { duration: 150 } }
    }
}
