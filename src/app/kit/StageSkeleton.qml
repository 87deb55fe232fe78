pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The lyrics stage's placeholder: four word-sized bones, centred, wrapping.
Item {
    id: stage
    property real size: 40
    property bool np: true
    implicitHeight: words.implicitHeight

    Flow {
        id: words
        readonly property real room: stage.width * 0.8
        readonly property real whole: (2.2 + 1.3 + 3.1 + 1.8 + 3 * 0.35) * stage.size
        // A Flow cannot centre its lines: on one line it is as wide as the
        // words and centred as a whole.
        width: Math.min(room, whole)
        anchors.centerIn: parent
        spacing: stage.size * 0.35
        Repeater {
            model: [2.2, 1.3, 3.1, 1.8]
            Bone {
                required property real modelData
                width: modelData * stage.size
                height: 0.85 * stage.size
                radius: 0.22 * stage.size
                np: stage.np
            }
        }
    }
}
