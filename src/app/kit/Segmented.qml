pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A pill-shaped group of equal segments with a thumb that springs under the
// chosen one. Choosing a segment sets value and reports it with activated.
Rectangle {
    id: root

    property int value
    property list<string> labels
    // Every segment is as wide as the widest label plus 26, measured once
    // when the control is built; labelWidths may give the widths instead.
    property list<real> labelWidths
    readonly property real segmentWidth: measured

    signal activated(int value)

    property real measured: 0

    implicitWidth: 6 + labels.length * segmentWidth
    implicitHeight: 32
    radius: 16
    color: Kit.pal.sidebar

    TextMetrics {
        id: metrics
        font.pointSize: Kit.type.label * 0.75  // 12.5 px at 96 dpi: pixel sizes are whole
        font.weight: 600
    }

    Component.onCompleted: {
        let widest = 0
        for (let i = 0; i < labels.length; ++i) {
            let w = i < labelWidths.length ? labelWidths[i] : 0
            if (i >= labelWidths.length) {
                metrics.text = labels[i]
                w = metrics.advanceWidth
            }
            widest = Math.max(widest, w)
        }
        measured = widest + 26
    }

    MotionValue {
        id: thumbSpring
        objectName: "thumbSpring"
        spring: 280
        bounce: 0.08
        target: root.value * 1.0
    }

    Rectangle {
        objectName: "thumb"
        x: 3 + thumbSpring.value * root.segmentWidth
        y: 3
        width: root.segmentWidth
        height: root.height - 6
        radius: 13
        color: Kit.pal.button
    }

    Row {
        x: 3
        y: 3
        Repeater {
            model: root.labels
            delegate: T.AbstractButton {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: index === root.value

                objectName: "segment" + index
                width: root.segmentWidth
                height: 26
                hoverEnabled: true
                checkable: true
                checked: selected
                scale: pressed ? 0.97 : 1
                onClicked: {
                    root.value = index
                    root.activated(index)
                }

                background: Rectangle {
                    radius: 13
                    color: segment.hovered && !segment.selected && !segment.checked ? Kit.pal.hover : "transparent"
                }
                contentItem: Text {
                    text: segment.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pointSize: Kit.type.label * 0.75  // 12.5 px at 96 dpi: pixel sizes are whole
                    font.weight: segment.selected ? 600 : 500
                    color: segment.selected ? Kit.pal.onButton : Kit.pal.muted
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
