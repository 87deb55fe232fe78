pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Vozo

// A Flow line: its words scattered across the stage, placed and measured
// once when the view is made, moving with the clock.
Item {
    id: line

    property StageClock clock
    property int index: -1
    property real lineOpacity: 1
    property bool sparks: false
    property color glow: "white"
    property real size: 40
    property string family

    readonly property var layout: StageViews.flowLine(clock, index, size, width, height, Window.width, Window.height, family)

    objectName: "flowLine" + index
    anchors.fill: parent
    opacity: lineOpacity

    Repeater {
        model: line.layout.words || []
        StageWord {
            required property var modelData
            required property int index
            objectName: "word" + index
            shape: modelData
            x: modelData.left
            y: modelData.top
            width: modelData.width
            height: line.layout.height
            posMs: line.clock ? line.clock.posMs : 0
            size: line.size
            family: line.family
            glow: line.glow
            sparks: line.sparks
        }
    }
}
