pragma ComponentBehavior: Bound
import QtQuick

// Where a pane of a later view will go: a box with the pane's name.
Rectangle {
    property string name
    // The key the real pane is rebuilt on.
    property string paneKey

    color: Qt.rgba(1, 1, 1, 0.04)
    border.color: Qt.rgba(1, 1, 1, 0.12)
    radius: 12

    Text {
        anchors.centerIn: parent
        text: parent.name
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
}
