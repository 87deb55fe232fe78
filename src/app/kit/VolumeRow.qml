pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A volume row: the mute button and a slider over `level` (0 … 1). It tells
// the level the slider is moved to and a press of the mute button.
Row {
    id: root

    property real level: 0
    property string glyph: "volume-x"
    property real sliderWidth: 180
    property color color: Kit.pal.darkText
    property color trackColor: Kit.pal.darkTrack
    spacing: 4

    signal moved(real level)
    signal muteClicked()

    IconButton {
        objectName: "mute"
        anchors.verticalCenter: parent.verticalCenter
        size: 16
        glyph: root.glyph
        color: root.color
        label: Kit.T("Mute", Kit.language)
        onClicked: root.muteClicked()
    }
    T.Slider {
        id: slider
        objectName: "volume"
        anchors.verticalCenter: parent.verticalCenter
        width: root.sliderWidth
        height: 16
        hoverEnabled: true
        from: 0; to: 1
        value: root.level
        Accessible.name: Kit.T("Volume", Kit.language)
        onMoved: root.moved(value)
        MotionValue { id: thick; spring: 500; bounce: 0.15; target: slider.hovered || slider.pressed ? 5 : 4 }
        background: VolumeItem {
            level: root.level
            thickness: thick.value
            color: root.color
            trackColor: root.trackColor
        }
        handle: Item {}
    }
}
