pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// Three dots over a break from `fromMs` to `toMs`: they fill one after
// another, each over a third of it, and pulse together.
Item {
    id: interlude
    objectName: "interlude"

    property real posMs
    property real fromMs
    property real toMs

    anchors.fill: parent

    Row {
        anchors.centerIn: parent
        spacing: 18
        scale: StageViews.pulse(interlude.posMs)
        Repeater {
            model: 3
            Rectangle {
                required property int index
                objectName: "dot" + index
                width: 16
                height: 16
                radius: 8
                color: Qt.rgba(1, 1, 1, StageViews.dotAlpha(index, interlude.posMs, interlude.fromMs, interlude.toMs))
            }
        }
    }
}
