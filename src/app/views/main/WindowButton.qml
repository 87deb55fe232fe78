pragma ComponentBehavior: Bound
import QtQuick

// One round window button of the title bar.
Rectangle {
    id: button
    required property color fill
    signal clicked()
    width: 12
    height: 12
    radius: 6
    color: area.pressed ? Qt.darker(fill, 1.2) : fill
    border.width: 1
    border.color: Qt.darker(fill, 1.15)

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -4
        onClicked: button.clicked()
    }
}
