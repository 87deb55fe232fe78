import QtQuick
import Vozo

// The "Lossless" badge of the time row.
Rectangle {
    implicitWidth: word.implicitWidth + 12
    implicitHeight: word.implicitHeight + 2
    radius: 4
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(0xf5 / 255, 0xd5 / 255, 0x8a / 255, 0.55)

    Text {
        id: word
        anchors.centerIn: parent
        text: Kit.T("Lossless")
        color: "#f5d58a"
        font.pointSize: 9.5 * 0.75  // 9.5 px: pixel sizes are whole
        font.weight: Font.ExtraBold
        font.letterSpacing: 0.6
    }
}
