pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Vozo
import Vozo.Kit

// The player bar over the bottom of the main box: the dock with its frosted
// surface (compact or expanded), the reveal zone with its chevrons while
// hidden, the idle "Add" pill, and the local add button. It fills the main
// box and takes the pointer only where something of it shows.
Item {
    id: bar
    objectName: "playerBar"

    // The now-playing view covers the main box and rests.
    property bool covered: false
    // The now-playing view's opening, 0 … 1.
    property real npT: 0
    // The layer the glass blurs (never this bar).
    property Item backdrop: null

    readonly property color capsuleFill: Kit.pal.barGlass
    readonly property color capsuleRim: Kit.pal.barHighlight
    readonly property color capsuleShadow: Kit.pal.barShadow
    readonly property color mistInk: Kit.pal.bg

    PlayerBarState { id: st; objectName: "barState"; npT: bar.npT }
    readonly property real barRise: rise.value
    readonly property real barGrow: grow.value

    MotionValue { id: rise; objectName: "barRise"; motion: "barShowSpring"; target: 0 }
    MotionValue { id: grow; objectName: "barGrow"; motion: "barContentSpring"; target: 0 }
    MotionValue { id: content; objectName: "barContent"; motion: "barContentFade"; target: 0 }
    MotionValue {
        id: expand
        objectName: "barExpand"
        duration: 340
        ease: [0.65, 0, 0.35, 1]
        target: App.shell.barExpanded ? 1 : 0
    }
    MotionValue { id: addFade; duration: 260; target: st.wantsFolder ? 1 : 0 }
    MotionValue {
        id: chevronPop
        spring: 340
        bounce: 0.26
        target: st.hasTrack && !st.shown && st.revealHover ? 1 : 0
    }

    function clamp01(x: real): real {
        return Math.min(Math.max(x, 0), 1)
    }
    function smoothstep(x: real): real {
        return x * x * (3 - 2 * x)
    }
    function showOrHide() {
        const v = st.shown ? 1 : 0
        if (st.jump) {
            rise.jumpTo(v)
            grow.jumpTo(v)
            content.jumpTo(v)
            return
        }
        rise.motion = st.shown ? "barShowSpring" : "barLeave"
        grow.motion = st.shown ? "barContentSpring" : "barSlide"
        content.motion = st.shown ? "barContentFade" : "barQuickFade"
        content.target = v
        grow.target = v
        rise.target = v
    }
    Connections {
        target: st
        function onShownChanged() { bar.showOrHide() }
    }
    Component.onCompleted: {
        const v = st.shown ? 1 : 0
        rise.jumpTo(v)
        grow.jumpTo(v)
        content.jumpTo(v)
    }

    readonly property bool revealing: st.hasTrack && !st.shown && st.revealHover
    MotionValue {
        id: mistFade
        duration: 180
        target: st.shown || st.wantsFolder || App.shell.underBottom || (st.hasTrack && st.revealHover) ? 1 : 0
    }
    MotionValue { id: auroraFade; duration: 320; target: bar.revealing ? 1 : 0 }
    // Every reveal of a hidden bar shows new colours.
    onRevealingChanged: if (revealing) aurora.reseed()

    // The frosted fade that keeps the bar readable over the page.
    Item {
        objectName: "bottom-mist"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72
        opacity: mistFade.value
        visible: opacity > 0
        BackdropBlur {
            anchors.fill: parent
            source: bar.backdrop
            radius: 12
            // The page is see-through between its rows; its colour lies beneath.
            fill: Kit.pal.bg
            mask: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(bar.mistInk.r, bar.mistInk.g, bar.mistInk.b, 0) }
                GradientStop { position: 0.45; color: Qt.rgba(bar.mistInk.r, bar.mistInk.g, bar.mistInk.b, 82 / 255) }
                GradientStop { position: 1; color: Qt.rgba(bar.mistInk.r, bar.mistInk.g, bar.mistInk.b, 184 / 255) }
            }
        }
    }
    // The pastel glow along the bottom edge of a hidden bar under the pointer.
    Item {
        objectName: "playbar-aurora-mist"
        visible: auroraFade.value > 0.01
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72
        BackdropBlur {
            anchors.fill: parent
            source: parent.visible ? bar.backdrop : null
            radius: 12
            // The page is see-through between its rows; its colour lies beneath.
            fill: Kit.pal.bg
            mask: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        AuroraItem {
            id: aurora
            anchors.fill: parent
            fade: auroraFade.value
        }
    }

    // The reveal zone at the bottom edge of a hidden bar.
    Item {
        objectName: "playbar-reveal-wrap"
        visible: st.hasTrack && !st.shown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72
        Item {
            objectName: "playbar-reveal-zone"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: bar.width > 0 ? Math.min(bar.width * 0.48, 440) : 380
            height: 72
            HoverHandler { onHoveredChanged: st.revealHover = hovered }
            T.AbstractButton {
                id: chevrons
                objectName: "playbar-peek-chevrons"
                visible: chevronPop.value > 0.01
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                width: 56
                height: 36
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: Kit.T("Show Playbar", Kit.language)
                Accessible.role: Accessible.Button
                opacity: bar.clamp01(chevronPop.value)
                transform: Translate { y: 20 * (1 - chevronPop.value) }
                scale: (0.78 + 0.22 * chevronPop.value) * chevronPress.value
                MotionValue {
                    id: chevronPress
                    duration: 180
                    target: Kit.reduceMotion ? 1 : chevrons.pressed ? 0.92 : chevrons.hovered ? 1.12 : 1
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: st.reveal()
                background: Item {}
                contentItem: Item {
                    ChevronsItem {
                        objectName: "peek-chevrons-glyph"
                        anchors.centerIn: parent
                        width: 22
                        height: 20
                        hovered: chevrons.hovered
                        pop: chevronPop.value
                    }
                }
            }
        }
    }

    // The idle pill: nothing plays on the local source.
    Item {
        objectName: "idle-add-layer"
        visible: addFade.value > 0.01
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        height: 50
        opacity: addFade.value
        transform: Translate { y: 10 * (1 - addFade.value) }
        scale: 0.86 + 0.14 * addFade.value
        FrostedButton {
            objectName: "bottom-add"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 50
            width: addRow.implicitWidth + 56
            radius: 25
            backdrop: bar.backdrop
            shadowColor: bar.capsuleShadow
            fill: bar.capsuleFill
            rim: bar.capsuleRim
            label: Kit.T("Add a Music Folder", Kit.language)
            onClicked: App.sources.addMusicFolder()
            Row {
                id: addRow
                anchors.centerIn: parent
                spacing: 8
                Icon { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16; name: "plus"; color: "white" }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Kit.T("Add", Kit.language)
                    font.pointSize: Kit.type.songTitleLarge * 0.75  // 14.5 px at 96 dpi
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
        }
    }

    // The drop that bridges the bottom edge and the rising bar.
    NeckItem {
        objectName: "playbar-liquid-neck"
        visible: rise.value > 0.02 && rise.value < 0.96 && grow.value < 0.58
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 80
        rise: bar.barRise
        grow: bar.barGrow
        fill: bar.capsuleFill
    }

    // The dock.
    Item {
        id: dock
        objectName: "playbar-dock"
        visible: rise.value > 0.01 || st.shown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: wrap.height
        opacity: bar.smoothstep(bar.clamp01(rise.value / 0.18))
        transform: Translate { y: Math.abs(rise.value - 1) < 0.001 ? 0 : 54 * (1 - rise.value) }

        Row {
            id: wrap
            objectName: "playbar-hover-wrap"
            visible: st.hasTrack
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            bottomPadding: 20
            HoverHandler { onHoveredChanged: PlayerViews.playbarHover = hovered }

            Item {
                id: surface
                objectName: "playbar-surface"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                width: st.surfaceWidth(bar.width, expand.value, grow.value)
                height: 44 + 16 * bar.clamp01(grow.value)
                readonly property real radius: Math.min(height / 2, 30)

                RectangularGlow {
                    anchors.fill: parent
                    anchors.topMargin: 10
                    anchors.bottomMargin: -10
                    glowRadius: 13
                    cornerRadius: surface.radius + 13
                    color: bar.capsuleShadow
                }
                BackdropBlur {
                    anchors.fill: parent
                    source: bar.backdrop
                    radius: 24
                    // The page is see-through between its rows; its colour lies beneath.
                    fill: Kit.pal.bg
                    cornerRadius: surface.radius
                }
                FrostedCapsuleItem {
                    anchors.fill: parent
                    radius: surface.radius
                    topHighlight: 0.09
                    bottomHighlight: 0.01
                    fill: bar.capsuleFill
                    rim: bar.capsuleRim
                }

                Item {
                    id: body
                    objectName: "playbar-content"
                    visible: content.value > 0.01
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 14
                    clip: grow.value < 0.985
                    opacity: content.value
                    scale: content.value >= 0.999 ? 1 : 0.95 + 0.05 * content.value
                    enabled: content.value >= 0.5

                    RowLayout {
                        anchors.fill: parent
                        spacing: 12
                        TrackInfo {
                            visible: st.hasTrack
                            Layout.alignment: Qt.AlignVCenter
                            covered: bar.covered
                            npT: bar.npT
                        }
                        RowLayout {
                            objectName: "playbar-expanded"
                            visible: expand.value > 0.01
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            spacing: 12
                            opacity: bar.clamp01((expand.value - 0.2) / 0.6)
                            clip: !(App.shell.barExpanded && expand.value >= 0.999)
                            enabled: App.shell.barExpanded
                            Waveform {
                                covered: bar.covered
                                expanded: App.shell.barExpanded
                            }
                            PlaybarControls {}
                        }
                        Item { Layout.fillWidth: true; visible: expand.value <= 0.01 }
                    }
                    CompactRight {
                        id: compact
                        objectName: "playbar-compact"
                        visible: expand.value < 0.99
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property real x8: bar.clamp01((expand.value - 0.2) / 0.6)
                        opacity: 1 - x8
                        transform: Translate { x: 8 * compact.x8 }
                        enabled: !App.shell.barExpanded
                        covered: bar.covered
                    }
                }
            }

            // The local source's add button beside the surface.
            Item {
                objectName: "playbar-add-wrap"
                readonly property real k: bar.clamp01((grow.value - 0.35) / 0.65)
                visible: st.onLocal && expand.value > 0.01 && grow.value > 0.35
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                height: 60
                width: (60 + 10) * expand.value * k
                opacity: k * expand.value
                scale: 0.85 + 0.15 * expand.value * k
                enabled: App.shell.barExpanded
                FrostedButton {
                    objectName: "playbar-add"
                    anchors.right: parent.right
                    width: 60
                    height: 60
                    radius: 30
                    hoverScale: 1.05
                    pressedScale: 0.94
                    backdrop: bar.backdrop
                    shadowColor: bar.capsuleShadow
                    fill: bar.capsuleFill
                    rim: bar.capsuleRim
                    label: Kit.T("Add a Music Folder", Kit.language)
                    onClicked: App.sources.addMusicFolder()
                    Icon { anchors.centerIn: parent; width: 21; height: 21; name: "plus"; color: "white" }
                }
            }
        }
    }
}
