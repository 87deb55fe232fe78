pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Vozo

// A Steps line: its phrases dealt into rows standing left and right of the
// centre; each row slides in from its side as its first word nears and
// grows a guide under it. A fading previous line grows a little.
Item {
    id: line

    property StageClock clock
    property int index: -1
    property real lineOpacity: 1
    property bool sparks: false
    property color glow: "white"
    property real size: 40
    property string family

    readonly property var layout: StageViews.partitaLine(clock, index, size, Window.height, family)
    readonly property real posMs: clock ? clock.posMs : 0

    objectName: "partitaLine" + index
    anchors.fill: parent
    opacity: lineOpacity
    scale: 1 + 0.05 * (1 - lineOpacity)

    Column {
        anchors.centerIn: parent
        Repeater {
            model: line.layout.rows || []
            Item {
                id: row
                required property var modelData
                required property int index
                readonly property var vis: StageViews.row(modelData, line.posMs)
                readonly property real size: line.layout.size
                readonly property real gap: Math.max(0, (1.4 * modelData.scale - 1) * size / 2)
                readonly property bool lastRow: index === line.layout.rows.length - 1
                objectName: "row" + index
                anchors.horizontalCenter: parent.horizontalCenter
                width: words.width + 16
                height: words.height + 6 + 2 * gap + 10

                // The guides: a corner on the row's outer side and a line
                // under it, in the row's own box.
                Item {
                    id: box
                    y: row.gap
                    width: row.width
                    height: words.height + 6
                    opacity: row.vis.opacity
                    scale: row.vis.scale
                    transform: Translate { x: row.vis.x; y: row.modelData.y }
                    readonly property color ink: row.vis.glow ? line.glow : "white"
                    readonly property real guide: row.vis.guide
                    Rectangle {
                        visible: box.guide > 0
                        x: row.modelData.left ? -8 : box.width + 8
                        y: box.height + 16 - 32 * box.guide
                        width: 1
                        height: 32 * box.guide
                        color: box.ink
                        opacity: row.vis.alpha * box.guide
                    }
                    Rectangle {
                        visible: box.guide > 0
                        x: row.modelData.left ? -16 : box.width + 16 - width
                        y: box.height + 8
                        width: (box.width + 36) * box.guide
                        height: 1
                        color: box.ink
                        opacity: row.vis.alpha * box.guide
                    }
                    Row {
                        id: words
                        x: 8
                        y: 3
                        Repeater {
                            model: row.modelData.words
                            Item {
                                id: slot
                                required property var modelData
                                required property int index
                                width: modelData.width + modelData.margin
                                height: line.layout.height
                                StageWord {
                                    objectName: "word" + slot.index
                                    width: slot.modelData.width
                                    height: slot.height
                                    shape: slot.modelData
                                    posMs: line.posMs
                                    size: row.size
                                    family: line.family
                                    glow: line.glow
                                    sparks: line.sparks
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
