import QtQuick
import Vozo

// A 1-pixel dashed line across its parent: a 4-pixel dash every 8, the
// last one cut at the right edge.
Item {
    id: line
    property color color: Kit.pal.line
    implicitHeight: 1
    Repeater {
        model: Math.max(0, Math.ceil(line.width / 8))
        Rectangle {
            required property int index
            x: index * 8
            width: Math.min(4, line.width - x)
            height: 1
            color: line.color
        }
    }
}
