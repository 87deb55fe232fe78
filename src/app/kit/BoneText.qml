import QtQuick
import Vozo.Kit

// A placeholder line of text: as high as the line, the bar 0.78 of the
// font size high and centred.
Item {
    id: line
    property real size: Kit.type.body
    property real lineHeight: 1.3
    property bool np: false
    implicitHeight: size * lineHeight
    Bone {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: line.size * 0.78
        radius: height * 0.32
        np: line.np
    }
}
