import QtQuick
import Vozo.Kit

// One fact of a detail dialog: its label on the left, its value (the
// children) at the right end.
Item {
    id: row

    property string label
    default property alias value: holder.data

    width: parent ? parent.width : 0
    implicitHeight: Math.max(name.implicitHeight, holder.childrenRect.height)

    Text {
        id: name
        objectName: "factLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.small
        color: Kit.pal.muted
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(childrenRect.width, row.width - name.implicitWidth - 8)
        height: childrenRect.height
    }
}
