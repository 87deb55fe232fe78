pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The play and pause glyphs in one box: they cross-fade and scale as a
// spring follows the playing state.
Item {
    id: root

    property bool playing
    property real size: 16
    property color color: Kit.pal.text
    // The button whose hover, press and Enter play the glyphs' motions.
    property Item button: null
    // The spring's value: 0 shows play, 1 shows pause.
    readonly property real v: spring.value

    implicitWidth: size
    implicitHeight: size

    function shown(x: real): real {
        return x <= 0.01 ? 0 : (x > 1 ? 1 : x)
    }

    MotionValue {
        id: spring
        objectName: "spring"
        spring: 240
        bounce: 0.18
        target: root.playing ? 1 : 0
    }

    Icon {
        objectName: "play"
        width: root.size
        height: root.size
        name: "play"
        button: root.button
        color: root.color
        opacity: root.shown(1 - root.v)
        scale: 1 - 0.16 * root.v
    }
    Icon {
        objectName: "pause"
        width: root.size
        height: root.size
        name: "pause"
        button: root.button
        color: root.color
        opacity: root.shown(root.v)
        scale: 0.84 + 0.16 * root.v
    }
}
