import QtQuick
import Qt5Compat.GraphicalEffects
import Vozo
import Vozo.Kit

// The liked songs as an endless plane of covers: a fixed pool of slots,
// each given a new cell as the plane moves, under soft mists at the top and
// bottom edges, with a dock naming the hovered or playing song and a Spin
// Wall button. The canvas item moves the plane and hit-tests the pointer;
// the covers handle nothing themselves.
// Qt 6.4's Loader refuses a bound component, so the covers' pieces read
// the file's ids unbound.
// qmllint disable unqualified
Rectangle {
    id: root
    objectName: "liked-infinite-canvas"
    color: Kit.pal.canvasPaper
    clip: true
    readonly property alias canvas: canvas

    // The canvas colour at that opacity, for the mists' fades.
    function mist(a: real): color {
        const c = Kit.pal.canvasPaper
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    // Every wheel step over the canvas moves it, never the page.
    WheelHandler {
        objectName: "canvasWheel"
        target: null
        onWheel: event => {
            event.accepted = canvas.scroll(event.pixelDelta, event.angleDelta, event.phase === Qt.ScrollMomentum)
        }
    }

    // The covers, under the mists; the blurs take their picture from here.
    Item {
        id: layer
        anchors.fill: parent

        LikedCanvas {
            id: canvas
            objectName: "canvas"
            anchors.fill: parent
            windowWidth: Window.width > 0 ? Window.width : width
            onMenuRequested: (index, at) => {
                tileMenu.index = index
                tileMenu.popup(canvas, at.x, at.y)
            }

            Item {
                objectName: "liked-canvas-plane"
                x: canvas.plane.x
                y: canvas.plane.y

                Repeater {
                    model: canvas.slots
                    delegate: Item {
                        id: tile
                        required property int col
                        required property int row
                        required property int song
                        required property string name
                        required property string artists
                        required property string image
                        required property bool unavailable
                        readonly property bool playing: song >= 0 && song === canvas.playing
                        readonly property bool hovered: song >= 0 && song === canvas.hovered

                        objectName: "canvas-tile"
                        x: col * canvas.pitch
                        y: row * canvas.pitch
                        width: canvas.slot
                        height: canvas.slot
                        z: playing ? 2 : hovered ? 1 : 0
                        scale: grow.value
                        opacity: unavailable ? 0.4 : 1
                        Accessible.name: name
                        Accessible.role: Accessible.Button

                        MotionValue {
                            id: grow
                            motion: "canvasCardSpring"
                            target: tile.playing ? 1.04 : tile.hovered ? 1.025 : 1
                        }
                        Loader {
                            active: tile.playing
                            anchors.fill: parent
                            anchors.margins: 10
                            anchors.topMargin: 10 + 16
                            anchors.bottomMargin: 10 - 16
                            sourceComponent: RectangularGlow {
                                glowRadius: 16
                                cornerRadius: 16
                                color: Kit.pal.cardShade
                            }
                        }
                        CoverFillFallback {
                            objectName: "cover"
                            source: tile.image
                            title: tile.name
                            px: 400
                            radius: 2
                        }
                        Loader {
                            anchors.fill: parent
                            active: tile.hovered
                            sourceComponent: Rectangle {
                                objectName: "canvas-caption"
                                radius: 2
                                gradient: Gradient {
                                    GradientStop { position: 0; color: "transparent" }
                                    GradientStop { position: 0.55; color: Kit.pal.canvasShadeMid }
                                    GradientStop { position: 1; color: Kit.pal.tileShade }
                                }
                                Column {
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    anchors.margins: 12
                                    spacing: 2
                                    Text {
                                        width: parent.width
                                        text: tile.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: "white"
                                        font.pixelSize: Kit.type.body
                                        font.weight: Font.Bold
                                    }
                                    Text {
                                        width: parent.width
                                        visible: text.length > 0
                                        text: tile.artists
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Kit.pal.darkTextSecondary
                                        font.pixelSize: Kit.type.caption
                                    }
                                }
                            }
                        }
                        Rectangle {
                            objectName: "ring"
                            anchors.fill: parent
                            visible: tile.playing
                            radius: 2
                            color: "transparent"
                            border.width: 2.5
                            border.color: Kit.pal.accent
                        }
                    }
                }
            }
        }
    }

    // The mists: what lies beneath, blurred and faded towards the edge.
    Item {
        objectName: "liked-canvas-top-mist"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 96
        z: 30
        BackdropBlur {
            anchors.fill: parent
            source: layer
            radius: 20
            fill: Kit.pal.canvasPaper
            mask: Gradient {
                GradientStop { position: 0; color: "black" }
                GradientStop { position: 0.68; color: "black" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: root.mist(224 / 255) }
                GradientStop { position: 0.6; color: root.mist(173 / 255) }
                GradientStop { position: 1; color: root.mist(0) }
            }
        }
    }
    Item {
        objectName: "liked-canvas-bottom-mist"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 116
        z: 30
        BackdropBlur {
            anchors.fill: parent
            source: layer
            radius: 16
            fill: Kit.pal.canvasPaper
            mask: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: root.mist(0) }
                GradientStop { position: 0.44; color: root.mist(117 / 255) }
                GradientStop { position: 1; color: root.mist(219 / 255) }
            }
        }
    }

    // The dock, floating near the bottom.
    Item {
        objectName: "liked-wall-dock-wrap"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 98
        height: dock.height
        z: 40

        RectangularGlow {
            anchors.fill: dock
            anchors.margins: 8
            anchors.topMargin: 8 + 12
            anchors.bottomMargin: 8 - 12
            glowRadius: 14
            cornerRadius: 22 + 14
            color: Kit.pal.cardShade
        }
        Rectangle {
            id: dock
            objectName: "liked-wall-dock"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 44
            width: dockRow.implicitWidth + 16 + 6
            radius: 22
            color: Kit.pal.canvasCard
            border.width: 1
            border.color: Kit.pal.barLine

            Row {
                id: dockRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(230, Math.max(136, Math.max(dockTitle.implicitWidth, dockSub.implicitWidth)))
                    spacing: 1
                    Text {
                        id: dockTitle
                        objectName: "dockTitle"
                        width: parent.width
                        text: canvas.dockTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Kit.pal.text
                        font.pixelSize: Kit.type.body
                        font.weight: 600
                    }
                    Text {
                        id: dockSub
                        objectName: "dockSubtitle"
                        width: parent.width
                        text: canvas.dockSubtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Kit.pal.muted
                        font.pixelSize: Kit.type.caption
                    }
                }
                PillButton {
                    objectName: "liked-wall-spin"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: 32
                    leftPadding: 14
                    rightPadding: 14
                    spacing: 6
                    focusPolicy: Qt.NoFocus
                    glyph: "shuffle"
                    label: canvas.spinning ? Kit.T("Spinning…", Kit.language) : Kit.T("Spin Wall", Kit.language)
                    Accessible.name: Kit.T("Spin Wall", Kit.language)
                    onClicked: canvas.spin()
                }
            }
        }
    }

    // The song menu of the cover's song, filled as it opens.
    CoverMenu {
        id: tileMenu
        objectName: "canvasTileMenu"
        property int index: -1
        filler: menu => menu.fillFrom(canvas.menuFor(tileMenu.index), act => canvas.pickMenu(act))
    }
}
