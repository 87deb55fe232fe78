pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A round button holding one icon of the set at the given size, in the
// button's colour. Its glyph, colour and label may be bound.
CircleButton {
    id: root

    property string glyph

    contentItem: Item {
        Icon {
            objectName: "glyph"
            anchors.centerIn: parent
            width: root.size
            height: root.size
            name: root.glyph
            button: root
            color: root.color
        }
    }
}
