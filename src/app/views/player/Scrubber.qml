pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The seek slider: a thin track that thickens and shows a knob under the
// pointer, and glows with smoke at the play head while playing.
ScrubSlider {
    id: root

    // Transparent means no glow ever.
    property color glowColor: "transparent"
    property color trackColor: Kit.pal.darkTrack
    property color fillColor: Kit.pal.darkFillBright
    readonly property bool engaged: hovered || state.held
    readonly property bool glowing: glowColor.a > 0 && PlayerViews.smoke && App.ps.playing
                                    && !App.ps.loading && !state.held

    implicitHeight: 16
    implicitWidth: 200

    MotionValue { id: thick; spring: 500; bounce: 0.15; target: root.engaged ? 6 : 4 }
    MotionValue { id: knob; spring: 500; bounce: 0.15; target: root.engaged ? 1 : 0 }
    MotionValue { id: glow; duration: 600; target: root.glowing ? 1 : 0 }

    background: ScrubberItem {
        objectName: "scrubberPaint"
        state: root.state
        thickness: thick.value
        knob: knob.value
        glow: glow.value
        glowColor: root.glowColor.a > 0 ? root.glowColor : "transparent"
        trackColor: root.trackColor
        fillColor: root.fillColor
        // Seeks, the duration and the transport change what is painted.
        Connections {
            target: App.ps
            function onSeeked() { root.background.update() }
            function onDurChanged() { root.background.update() }
            function onPlayingChanged() { root.background.update() }
            function onLoadingChanged() { root.background.update() }
        }
    }
}
