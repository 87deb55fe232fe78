import QtQuick
import Vozo.Kit

// A dashed rule across the parent, with 8 of room above and below.
Item {
    id: root

    property string colour: "pageRule"

    width: parent ? parent.width : 0
    implicitHeight: 17

    DashPainter {
        objectName: "dashes"
        y: 8
        width: root.width
        height: 1
        colour: root.colour
    }
}
