pragma ComponentBehavior: Bound
import QtQuick
// The rows and texts come from C++ as maps until they are typed: qmllint
// cannot see their keys.
// qmllint disable

// One round button of the settings window's top left; grey when disabled.
Rectangle {
    id: button
    required property color fill
    signal clicked()
    width: 12
    height: 12
    radius: 6
    color: !enabled ? Kit.pal.windowButtonOff : area.pressed ? Qt.darker(fill, 1.2) : fill
    border.width: 1
    border.color: Qt.darker(color, 1.15)
    Accessible.role: Accessible.Button

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -4
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
