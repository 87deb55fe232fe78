pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit
// The rows and texts come from C++ as maps until they are typed: qmllint
// cannot see their keys.
// qmllint disable

// One section of the sidebar: its icon and title; the active one is filled.
Rectangle {
    id: item
    required property string sectionId
    required property string title
    required property string icon
    property bool active: false
    signal clicked()

    objectName: "nav-" + sectionId
    height: 34
    radius: 17
    color: active ? (area.containsMouse ? Kit.pal.buttonHover : Kit.pal.button)
                  : (area.containsMouse ? Kit.pal.hover : "transparent")
    scale: area.pressed ? 0.98 : 1
    Accessible.role: Accessible.Button
    Accessible.name: title

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9
        Icon {
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            name: item.icon
            button: item
            color: item.active ? Kit.pal.onButton : Kit.pal.muted
        }
        Text {
            width: item.width - 12 - 15 - 9 - 12
            anchors.verticalCenter: parent.verticalCenter
            text: item.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Kit.type.body
            font.weight: 500
            color: item.active ? Kit.pal.onButton : Kit.pal.text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: item.clicked()
    }
}
