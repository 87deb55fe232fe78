pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit
// The rows and texts come from C++ as maps until they are typed: qmllint
// cannot see their keys.
// qmllint disable

// A pill-shaped button of a settings row: primary (filled) or plain;
// faded to 45 % while disabled.
Rectangle {
    id: button
    property string label
    property string icon
    property bool primary: false
    signal clicked()

    implicitWidth: content.width + 32
    height: 32
    radius: 16
    opacity: enabled ? 1 : 0.45
    color: primary ? (area.containsMouse ? Kit.pal.buttonHover : Kit.pal.button)
                   : (area.containsMouse ? Kit.pal.hover : Kit.pal.sidebar)
    border.width: primary ? 0 : 1
    border.color: Kit.pal.line
    scale: area.pressed ? 0.96 : 1
    Accessible.role: Accessible.Button
    Accessible.name: button.label

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Icon {
            visible: button.icon !== ""
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            button: button
            color: caption.color
        }
        Text {
            id: caption
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            font.pointSize: Kit.type.label * 0.75
            font.weight: 600
            color: button.primary ? Kit.pal.onButton : Kit.pal.text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
