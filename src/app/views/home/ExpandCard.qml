import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Vozo

// One card of the playlist expand row: a strip of its cover, or open with
// its name, its line and a play button.
Item {
    id: card

    property var playlist: ({})
    property bool open
    property real strip
    property real openWidth
    // The width share and the overlay's, 0 closed … 1 open.
    readonly property real t: Kit.reduceMotion ? (open ? 1 : 0) : share.value
    readonly property real t2: Kit.reduceMotion ? (open ? 1 : 0) : overlay.value
    readonly property bool overlayShown: t2 > 0.02

    signal opened()

    objectName: "expand-" + (playlist.id ?? "")
    width: strip + t * (openWidth - strip)

    MotionValue {
        id: share
        duration: 300
        ease: [0.65, 0, 0.35, 1]
        target: card.open ? 1 : 0
    }
    MotionValue {
        id: overlay
        duration: 220
        ease: [0.33, 1, 0.68, 1]
        target: card.open ? 1 : 0
    }

    HoverHandler {
        onHoveredChanged: if (hovered) card.opened()
    }

    T.AbstractButton {
        id: cover
        objectName: "cover"
        anchors.fill: parent
        padding: 0
        focusPolicy: Qt.NoFocus
        Accessible.name: card.playlist.name ?? ""
        Accessible.role: Accessible.Button
        scale: press.value
        onClicked: {
            if (!card.open)
                card.opened()
            else
                App.pageLoads.playlistOpen(card.playlist.id)
        }

        MotionValue {
            id: press
            duration: 240
            ease: [0.22, 1, 0.36, 1]
            target: cover.pressed ? 0.99 : 1
        }

        background: Item {
            RectangularGlow {
                anchors.fill: parent
                anchors.margins: card.open ? 10 : 8
                anchors.topMargin: card.open ? 24 : 12
                anchors.bottomMargin: card.open ? -4 : 4
                glowRadius: card.open ? 16 : 6
                cornerRadius: 28
                color: Kit.pal.cardShade
            }
        }
        contentItem: Item {
            CoverFillFallback {
                source: card.playlist.imageUrl ?? ""
                title: card.playlist.name ?? ""
                px: 600
                radius: 24
            }
            // Qt 6.4's Loader refuses a bound component: these read the
            // card unbound.
            // qmllint disable unqualified
            // The shade and the caption, only while the card is (partly) open.
            Loader {
                anchors.fill: parent
                active: card.overlayShown
                opacity: card.t2
                sourceComponent: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: 24
                        gradient: Gradient {
                            GradientStop { position: 0.42; color: Kit.pal.inkClear }
                            GradientStop { position: 0.72; color: Kit.pal.expandShadeMid }
                            GradientStop { position: 1; color: Kit.pal.expandShadeBottom }
                        }
                    }
                    Column {
                        objectName: "caption"
                        x: 16
                        width: Math.max(0, parent.width - 16 - 68)
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 16
                        spacing: 3
                        Text {
                            width: parent.width
                            text: card.playlist.name ?? ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            lineHeight: 1.25
                            font.pixelSize: Kit.type.leadLarge
                            font.weight: 700
                            font.letterSpacing: -0.2
                            color: "white"
                        }
                        Text {
                            visible: text !== ""
                            width: parent.width
                            text: Kit.playlistLine(card.playlist)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Kit.type.small
                            color: Kit.pal.darkTextBody
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: "transparent"
                border.width: 1
                border.color: Kit.pal.coverRim
            }
        }

        SongMenuArea {
            anchors.fill: parent
            filler: menu => {
                const id = card.playlist.id
                menu.addEntry(Kit.T("Play", Kit.language), () => App.pageLoads.playlistPlay(App.sources.current, id))
                menu.addEntry(Kit.T("Shuffle", Kit.language), () => App.pageLoads.playlistShuffle(App.sources.current, id))
                menu.addEntry(Kit.T("Open", Kit.language), () => App.pageLoads.playlistOpen(id))
            }
        }
    }

    Loader {
        objectName: "playLoader"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 14
        active: card.overlayShown
        opacity: card.t2
        sourceComponent: T.AbstractButton {
            id: play
            objectName: "play"
            width: 40
            height: 40
            padding: 0
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            Accessible.name: Kit.T("Play", Kit.language) + " " + (card.playlist.name ?? "")
            Accessible.role: Accessible.Button
            scale: play.pressed && !Kit.reduceMotion ? 0.92 : 1
            Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            onClicked: App.pageLoads.playlistPlay(App.sources.current, card.playlist.id)
            PlainTip {
                text: Kit.T("Play", Kit.language)
                visible: play.hovered
            }
            background: Rectangle {
                radius: 20
                color: play.hovered ? Kit.pal.glassHoverStrong : Kit.pal.glassRaised
                border.width: 1
                border.color: Kit.pal.glassStrong
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 1
                    width: 14
                    height: 14
                    name: "play"
                    color: "white"
                }
            }
        }
    }
    // qmllint enable unqualified
}
