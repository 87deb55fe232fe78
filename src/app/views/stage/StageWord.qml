import QtQuick
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound.
// qmllint disable unqualified

// One stage word: it flies in blurred just before it is sung, glows while
// it is sung, then shrinks back and tilts slowly; every value is read from
// the word's state at the clock's position. It turns and scales about its
// centre.
Item {
    id: word

    // {text, startMs, endMs, x, y, rotate, scale, drift, last}.
    property var shape
    property real posMs
    property real size: 40
    property string family
    property color glow: "white"
    property bool sparks: false

    readonly property var v: StageViews.word(shape.startMs, shape.endMs, posMs, shape)
    readonly property real blur: StageViews.blurRadius(v.blur)
    // Room for the blur to spread beyond the text.
    readonly property int pad: Math.ceil(0.45 * size)

    opacity: v.opacity
    scale: v.scale
    rotation: v.rotate
    transform: Translate { x: word.v.x; y: word.v.y }

    Item {
        id: body
        objectName: "body"
        x: -word.pad
        y: -word.pad
        width: word.width + 2 * word.pad
        height: word.height + 2 * word.pad
        layer.enabled: word.blur > 0
        layer.effect: GaussBlur { radius: word.blur }
        Text {
            anchors.centerIn: parent
            text: word.shape.text
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, word.v.alpha)
            font.pixelSize: word.size
            font.weight: 800
            font.family: word.family
        }
    }
    Loader {
        objectName: "glow"
        x: -word.pad
        y: -word.pad
        width: word.width + 2 * word.pad
        height: word.height + 2 * word.pad
        active: word.v.glow > 0.01
        opacity: 0.85 * word.v.glow
        // Drawn and blurred once; only its opacity moves.
        sourceComponent: Item {
            layer.enabled: true
            layer.effect: GaussBlur { radius: 0.2 * word.size }
            Text {
                anchors.centerIn: parent
                text: word.shape.text
                textFormat: Text.PlainText
                color: word.glow
                font.pixelSize: word.size
                font.weight: 800
                font.family: word.family
            }
        }
    }
    Loader {
        id: sparkRoom
        active: word.sparks
        anchors.fill: parent
        anchors.margins: -reach
        readonly property real reach: Math.ceil(1.25 * Math.max(word.width, word.height)) + 4
        sourceComponent: StageSparks {
            objectName: "sparks"
            margin: sparkRoom.reach
            elapsed: (word.posMs - word.shape.startMs) / 1000
            last: word.shape.last
            color: word.glow
            seed: Math.floor(word.shape.startMs)
        }
    }
}
