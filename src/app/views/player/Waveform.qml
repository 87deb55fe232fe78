pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Vozo
import Vozo.Kit

// The player bar's strip: the elapsed time, the waveform that seeks, with
// a pill of the time under the pointer, and the duration.
RowLayout {
    id: root

    property bool covered: false
    property bool expanded: true
    readonly property ScrubState scrub: PlayerViews.barScrub
    property bool hovering: false
    // The pointer over the strip as a fraction of its width; −1 when away.
    property real fraction: -1
    property real pointerX: 0
    property real stripWidth: 0
    readonly property real dur: App.ps.durMs / 1000

    objectName: "playbar-scrubber"
    spacing: 8
    Layout.fillWidth: true
    Layout.minimumWidth: 120

    function track(x: real) {
        const w = slider.width
        if (w <= 0) return
        root.stripWidth = w
        root.pointerX = Math.min(Math.max(x, 0), w)
        root.fraction = root.pointerX / w
    }

    Text {
        objectName: "elapsed"
        Layout.preferredWidth: 36
        horizontalAlignment: Text.AlignRight
        font.family: "JetBrains Mono"
        font.pixelSize: Kit.type.caption
        color: Kit.pal.barGlyph
        textFormat: Text.PlainText
        text: Kit.clock(root.scrub.held ? root.scrub.v : App.ps.posMs / 1000)
    }
    Item {
        id: wrap
        objectName: "wave-wrap"
        Layout.fillWidth: true
        Layout.minimumWidth: 48
        implicitHeight: 34

        ScrubSlider {
            id: slider
            objectName: "bar-scrub"
            anchors.fill: parent
            state: root.scrub
            onPointer: (x) => root.track(x)
            onHoveredChanged: {
                root.hovering = hovered
                if (!hovered) root.fraction = -1
            }
            HoverHandler { onPointChanged: if (hovered) root.track(point.position.x) }
            background: WaveItem {
                objectName: "wavePaint"
                state: root.scrub
                fraction: root.fraction
                covered: root.covered
                expanded: root.expanded
                // Seeks, the duration, the transport and the track change
                // what is painted.
                Connections {
                    target: App.ps
                    function onSeeked() { slider.background.update() }
                    function onDurChanged() { slider.background.update() }
                    function onPlayingChanged() { slider.background.update() }
                    function onTrackChanged() { slider.background.update() }
                }
            }
        }

        MotionValue {
            id: pill
            duration: 140
            target: root.dur > 0 && (root.scrub.held || (root.hovering && root.fraction >= 0)) ? 1 : 0
        }
        Item {
            objectName: "playbar-preview-pill"
            visible: pill.value > 0.01
            opacity: pill.value
            height: 24
            width: pillText.implicitWidth + 16
            y: wrap.height - 40 - height
            transform: Translate {
                x: root.stripWidth > 44 ? Math.min(Math.max(root.pointerX - 22, 0), root.stripWidth - 44)
                                        : Math.max(root.pointerX - 22, 0)
                y: 4 * (1 - pill.value)
            }
            RectangularGlow {
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                glowRadius: 5
                cornerRadius: 12 + 5
                color: Kit.pal.popupShadow
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Kit.pal.waveformTip
                border.width: 1
                border.color: Kit.pal.darkSelected
            }
            Text {
                id: pillText
                anchors.centerIn: parent
                font.family: "JetBrains Mono"
                font.pointSize: Kit.type.tip * 0.75  // 10.5 px at 96 dpi
                color: Kit.pal.waveformTipText
                textFormat: Text.PlainText
                text: root.dur <= 0 ? "" : root.scrub.held ? Kit.clock(root.scrub.v)
                    : root.fraction >= 0 ? Kit.clock(root.dur * root.fraction) : ""
            }
        }
    }
    Text {
        objectName: "duration"
        Layout.preferredWidth: 36
        font.family: "JetBrains Mono"
        font.pixelSize: Kit.type.caption
        color: Kit.pal.barSubtext
        textFormat: Text.PlainText
        text: Kit.clock(root.dur)
    }
}
