import QtQuick
import Vozo

// The "Lossless" badge of the time row.
Rectangle {
    implicitWidth: word.implicitWidth + 12
    implicitHeight: word.implicitHeight + 2
    radius: 4
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(Kit.pal.qualityGold.r, Kit.pal.qualityGold.g, Kit.pal.qualityGold.b, 0.55)

    Text {
        id: word
        anchors.centerIn: parent
        text: Kit.T("Lossless", Kit.language)
        color: Kit.pal.qualityGold
        font.pointSize: Kit.type.tag * 0.75  // 9.5 px: pixel sizes are whole
        font.weight: Font.ExtraBold
        font.letterSpacing: 0.6
    }
}
