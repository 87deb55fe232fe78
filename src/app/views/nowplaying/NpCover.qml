import QtQuick
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The big cover: dragged or swiped sideways past its threshold it flies off
// and the player moves on, short of it it springs back; a new track slides
// its cover in from the side the change went. Under the pointer in the open
// view it lifts, tilts toward the pointer and carries a soft light. Each
// key (track and generation) gets its own cover; the one it replaces
// leaves with the exit style while the new one enters.
Item {
    id: root
    objectName: "npCover"

    required property NpViewState art
    readonly property real size: Math.max(width, 1)
    // How far a thrown cover flies.
    readonly property real travel: 1.5 * width
    property Item current: null

    Connections {
        target: NpCoverState
        function onKeyChanged() { root.rebuild(true) }
        // Read off an item whose own type qmllint cannot see.
        function onSwipeTo(x) { if (root.current) root.current.moveTo(x, NpCoverState.decided) }  // qmllint disable
        // Read off an item whose own type qmllint cannot see.
        function onThrowTo(d) { if (root.current) root.current.fling(d, 0) }  // qmllint disable
    }
    // Under the covers, so that a swipe goes on while its cover slides out
    // from under the fingers.
    MouseArea {
        objectName: "swipeArea"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: w => {
            const c = root.current
            const precise = w.pixelDelta.x !== 0 || w.pixelDelta.y !== 0
            w.accepted = c !== null && NpCoverState.wheel(-w.pixelDelta.x, -w.pixelDelta.y, precise,
                                                          w.phase === Qt.ScrollMomentum, c.throwPending !== 0, root.size)
        }
    }
    Component.onCompleted: rebuild(false)
    Component.onDestruction: NpCoverState.dropSwipe()

    function rebuild(animated) {
        if (current) {
            // Read off an item whose own type qmllint cannot see.
            current.leave(!NpCoverState.wasFlung && NpCoverState.dir !== 0 ? NpCoverState.dir : 0)  // qmllint disable
            NpCoverState.dropSwipe()
        }
        current = null
        if (NpCoverState.id.length === 0)
            return
        const enter = NpCoverState.takeEnter()
        const dir = animated ? NpCoverState.dir : 0
        const c = cardComponent.createObject(root, {coverKey: NpCoverState.key, thrownIn: enter !== 0})
        if (enter !== 0)
            c.enterFrom(enter, 1, 0.15)
        else if (dir !== 0)
            c.enterFrom(size * dir / 2, 0.92, 0)
        current = c
    }

    Component {
        id: cardComponent

        Item {
            id: card
            objectName: "coverCard"

            property string coverKey
            property bool thrownIn: false
            property bool leaving: false
            // The style the cover enters from, or leaves to once leaving.
            property real styleX: 0
            property real styleScale: 1
            property real styleOpacity: 1
            // The drag target; the shown position follows it on a spring.
            property real posX: 0
            readonly property real shownX: xSpring.value
            property bool dragging: false
            property real grabX: 0
            property int throwPending: 0
            readonly property bool interactive: mouse.containsMouse && App.nowPlaying.t >= 1 && !leaving
            readonly property real s: root.size  // qmllint disable unqualified
            readonly property bool retro: NpCoverState.retro
            readonly property real p: presence.value

            width: root.width  // qmllint disable unqualified
            height: root.height  // qmllint disable unqualified
            enabled: !leaving
            opacity: {
                const f = Math.abs(shownX) / Math.max(root.travel, 1)
                const fly = f > 0.01 ? 1 - 0.85 * Math.min(f, 1) : 1
                const o = styleOpacity + (1 - styleOpacity) * p
                return Math.max(0, Math.min(1, o)) * fly
            }
            transform: [
                Scale {
                    origin.x: card.width / 2
                    origin.y: card.height / 2
                    xScale: card.styleScale + (1 - card.styleScale) * card.p
                    yScale: xScale
                },
                Translate { x: card.styleX * (1 - card.p) + card.shownX }
            ]
            Accessible.role: Accessible.Graphic
            Component.onCompleted: Accessible.name = Kit.T("Album Cover", Kit.language)

            function enterFrom(x, scale, opacity) {
                styleX = x
                styleScale = scale
                styleOpacity = opacity
                presence.jumpTo(0)
                presence.target = 1
            }
            function leave(dir) {
                leaving = true
                dragging = false
                styleX = dir !== 0 ? -dir * root.size / 2 : 0  // qmllint disable unqualified
                styleScale = dir !== 0 ? 0.92 : 1
                styleOpacity = 0
                presence.target = 0
                if (presence.atRest)
                    destroy()
            }
            function moveTo(x, animated) {
                posX = x
                if (animated)
                    xSpring.target = x
                else
                    xSpring.jumpTo(x)
            }
            // Flies off toward the next track (+1) or the previous (-1).
            function fling(d, velocity) {
                throwPending = d
                posX = -root.travel * d
                xSpring.flingTo(posX, Math.max(-4000, Math.min(4000, velocity)))
                settle()
            }
            function settle() {
                if (throwPending === 0 || Math.abs(shownX) < 0.97 * root.travel)  // qmllint disable unqualified
                    return
                const d = throwPending
                throwPending = 0
                NpCoverState.thrown(d, root.travel)
            }
            onShownXChanged: settle()

            MotionValue {
                id: presence
                objectName: "presence"
                spring: card.thrownIn ? 480 : 520
                bounce: card.thrownIn ? 0.18 : 0.12
                target: 1
                onAtRestChanged: if (atRest && card.leaving) card.destroy()
            }
            MotionValue {
                id: xSpring
                objectName: "shownX"
                spring: 480
                bounce: 0.18
                target: 0
                onAtRestChanged: if (atRest) card.settle()
            }
            MotionValue {
                id: tiltX
                objectName: "tiltX"
                spring: 500
                bounce: 0.2
                target: {
                    if (Kit.reduceMotion)
                        return 0
                    const e = card.interactive && !card.dragging
                            ? Math.max(-1, Math.min(1, 2 * mouse.mouseX / card.s - 1)) : 0
                    return 16 * Math.max(-1, Math.min(1, card.shownX / card.s)) + 7 * e
                }
            }
            MotionValue {
                id: tiltY
                objectName: "tiltY"
                spring: 500
                bounce: 0.2
                target: Kit.reduceMotion || !card.interactive || card.dragging
                        ? 0 : -7 * Math.max(-1, Math.min(1, 2 * mouse.mouseY / card.s - 1))
            }
            MotionValue {
                id: lift
                objectName: "lift"
                duration: 300
                target: card.interactive ? 1 : 0
            }
            MotionValue {
                id: pointerX
                spring: 500
                bounce: 0.2
                target: mouse.mouseX
            }
            MotionValue {
                id: pointerY
                spring: 500
                bounce: 0.2
                target: mouse.mouseY
            }
            MotionValue {
                id: scale
                objectName: "scale"
                spring: 600
                bounce: 0.25
                target: (App.ps.playing || card.retro ? 1 : 0.88) * (card.interactive ? 1.02 : 1)
            }

            Item {
                id: posed
                objectName: "pose"
                anchors.fill: parent
                readonly property real poseScale: App.nowPlaying.t < 1 && !App.nowPlaying.still
                        ? 1 + Math.max(0, Math.min(1, App.nowPlaying.t)) * (scale.value - 1) : scale.value
                transform: Matrix4x4 {
                    matrix: NpCoverState.pose(posed.width, posed.height, posed.poseScale, tiltX.value, tiltY.value)
                }

                Loader {
                    anchors.fill: parent
                    active: card.retro
                    source: card.retro ? NpCoverState.retroPlayer : ""
                    onLoaded: {
                        item.style = Qt.binding(() => NpCoverState.playerStyle)
                        item.address = Qt.binding(() => root.art.address)
                        item.size = Qt.binding(() => root.size)
                        item.tint = Qt.binding(() => root.art.tint)
                    }
                }

                Item {
                    id: box
                    objectName: "artBox"
                    anchors.fill: parent
                    visible: !card.retro
                    readonly property real radius: NpViews.radius(16, root.size, App.nowPlaying.t, App.nowPlaying.still, App.nowPlaying.from)  // qmllint disable unqualified
                    readonly property bool noArt: root.art.address.length === 0 || picture.failed  // qmllint disable unqualified

                    ShaderEffect {
                        // The box's shadow: 30 px down, blur 60, spread -12.
                        readonly property real margin: 130
                        x: -margin
                        y: -margin
                        width: box.width + 2 * margin
                        height: box.height + 2 * margin
                        property point center: Qt.point(width / 2, height / 2 + 30)
                        property real core: Math.max(box.width / 2 - 12, 0)
                        property real sigma: 30
                        property real alpha: 140 / 255
                        property color ink: "black"
                        property rect frame: Qt.rect(0, 0, 0, 0)
                        property real radius: 0
                        vertexShader: "qrc:/vozo/nowplaying/glow.vert.qsb"
                        fragmentShader: "qrc:/vozo/nowplaying/glow.frag.qsb"
                    }
                    ArtImage {
                        id: picture
                        objectName: "picture"
                        anchors.fill: parent
                        visible: !box.noArt
                        source: root.art.address  // qmllint disable unqualified
                        px: 600
                        radius: box.radius
                        fillColor: Kit.pal.darkFill
                    }
                    NpNoArt {
                        objectName: "noArt"
                        anchors.fill: parent
                        visible: box.noArt
                        radius: box.radius
                        Icon {
                            anchors.centerIn: parent
                            width: 0.3 * root.size  // qmllint disable unqualified
                            height: width
                            name: "music-2"
                            color: Kit.pal.darkTextGhost
                        }
                    }
                    Loader {
                        objectName: "glow"
                        anchors.fill: parent
                        active: lift.value > 0.01
                        sourceComponent: ShaderEffect {
                            property point center: Qt.point(pointerX.value, pointerY.value)  // qmllint disable unqualified
                            property real core: 0.16 * width
                            property real sigma: 0.225 * width
                            property real alpha: 0.26 * lift.value  // qmllint disable unqualified
                            property color ink: "white"
                            property rect frame: Qt.rect(0, 0, width, height)
                            property real radius: box.radius  // qmllint disable unqualified
                            vertexShader: "qrc:/vozo/nowplaying/glow.vert.qsb"
                            fragmentShader: "qrc:/vozo/nowplaying/glow.frag.qsb"
                        }
                    }
                }
            }

            MouseArea {
                id: mouse
                objectName: "coverMouse"
                anchors.fill: parent
                hoverEnabled: true
                preventStealing: true
                cursorShape: (App.nowPlaying.t >= 1 && containsMouse) || card.dragging ? Qt.ClosedHandCursor : Qt.PointingHandCursor
                onPressed: m => {
                    if (card.throwPending !== 0) {
                        m.accepted = false
                        return
                    }
                    card.grabX = card.shownX
                    NpCoverState.dragPress(mapToItem(root, m.x, m.y).x)
                }
                onPositionChanged: m => {
                    if (!pressed || card.throwPending !== 0)
                        return
                    const d = NpCoverState.dragMove(mapToItem(root, m.x, m.y).x)
                    if (isNaN(d))
                        return
                    card.dragging = true
                    // Read off an item whose own type qmllint cannot see.
                    card.moveTo(card.grabX + d, false)  // qmllint disable
                }
                onReleased: card.release()
                onCanceled: card.release()
            }
            function release() {
                const v = NpCoverState.dragRelease()
                if (!dragging)
                    return
                dragging = false
                const d = NpCoverState.dragThrow(shownX, root.size)  // qmllint disable unqualified
                if (d !== 0) {
                    fling(d, v)
                    return
                }
                posX = 0
                xSpring.flingTo(0, Math.max(-4000, Math.min(4000, v)))
            }
        }
    }
}
