pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo

// The now-playing view's volume row: the mute button and a slider.
Row {
    id: root

    property real sliderWidth: 180
    property color color: Kit.pal.darkText
    property color trackColor: Kit.pal.darkTrack
    spacing: 4

    IconButton {
        objectName: "mute"
        anchors.verticalCenter: parent.verticalCenter
        size: 16
        glyph: PlayerViews.volumeIcon(App.volume)
        color: root.color
        label: Kit.T("Mute")
        onClicked: PlayerViews.toggleMute()
    }
    T.Slider {
        id: slider
        objectName: "volume"
        anchors.verticalCenter: parent.verticalCenter
        width: root.sliderWidth
        height: 16
        hoverEnabled: true
        from: 0; to: 1
        value: App.volume
        Accessible.name: Kit.T("Volume")
        onMoved: App.volume = value
        MotionValue { id: thick; spring: 500; bounce: 0.15; target: slider.hovered || slider.pressed ? 5 : 4 }
        background: VolumeItem {
            level: App.volume
            thickness: thick.value
            color: root.color
            trackColor: root.trackColor
        }
        handle: Item {}
    }
}
