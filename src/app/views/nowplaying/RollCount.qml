pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A number whose changed characters roll: up when it grows, down when it
// shrinks, over a 420 ms spring; unchanged characters stay, and under
// reduced motion the text changes at once. Digits sit in cells of one
// width, so the rest of the number does not shift.
Row {
    id: root
    property string text
    property color color: "white"
    objectName: "rollCount"

    property string shown: text
    property bool up: true
    onTextChanged: {
        const a = Number(shown.replace(/[^0-9.]/g, "")) || 0
        const b = Number(text.replace(/[^0-9.]/g, "")) || 0
        up = b >= a
        shown = text
    }

    Repeater {
        model: root.shown.length
        delegate: Item {
            id: cell
            required property int index
            readonly property string ch: root.shown.charAt(index)
            property string was: ch
            property real t: 1
            width: probe.width
            height: probe.height
            clip: true
            Text {
                id: probe
                visible: false
                text: /[0-9]/.test(cell.ch) ? "0" : cell.ch
                font.pixelSize: Kit.type.body
                font.weight: 600
            }
            Text {
                objectName: "digit"
                y: (1 - cell.t) * cell.height * (root.up ? 1 : -1)
                width: cell.width
                horizontalAlignment: Text.AlignHCenter
                text: cell.ch
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.body
                font.weight: 600
                color: root.color
            }
            Text {
                y: -cell.t * cell.height * (root.up ? 1 : -1)
                visible: cell.t < 1
                width: cell.width
                horizontalAlignment: Text.AlignHCenter
                text: cell.was
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.body
                font.weight: 600
                color: root.color
            }
            onChChanged: {
                if (Kit.reduceMotion) {
                    was = ch
                    t = 1
                    return
                }
                roll.restart()
            }
            NumberAnimation {
                id: roll
                target: cell
                property: "t"
                from: 0
                to: 1
                duration: 420
                easing.type: Easing.OutBack
                easing.overshoot: 0.6
                onFinished: cell.was = cell.ch
            }
        }
    }
}
