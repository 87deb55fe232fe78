import QtQuick
import Vozo
import Vozo.Kit

// The retro player in the now-playing cover's place, following the cover's
// pose: the turntable, or the cassette when the style says so. The cover
// hands over the style, the artwork's address, the cover's side and tint.
// The players are made by the loader below, in this file's context, where
// they read the root's properties.
Item {
    id: root

    property string style
    property string address
    property real size
    property color tint: Kit.pal.retroTint
    readonly property string kind: RetroStyle.playerFor(style)

    Loader {
        objectName: "retroPlayer"
        anchors.fill: parent
        sourceComponent: root.kind === "cassette" ? cassette : root.kind === "turntable" ? turntable : null
    }

    Component {
        id: turntable

        Item {
            id: deck
            objectName: "turntable"
            readonly property real radius: NpViews.radius(16, root.size, App.nowPlaying.t, App.nowPlaying.still, App.nowPlaying.from)  // qmllint disable unqualified

            MotionValue {
                id: playingSpring
                objectName: "turntableSpring"
                spring: 900
                bounce: 0.08
                target: App.ps.playing ? 1 : 0
            }
            RetroShadow {
                x: -margin
                y: -margin
                width: deck.width + 2 * margin
                height: deck.height + 2 * margin
                radius: deck.radius
            }
            RetroPicture {
                anchors.fill: parent
                picture: "deck"
            }
            TurntableLayer {
                objectName: "turntableLayer"
                anchors.fill: parent
                address: root.address  // qmllint disable unqualified
                tint: root.tint  // qmllint disable unqualified
                v: playingSpring.value
            }
        }
    }

    Component {
        id: cassette

        Item {
            Item {
                id: shell
                objectName: "cassette"
                readonly property real s: root.size  // qmllint disable unqualified
                anchors.centerIn: parent
                width: s
                height: 0.64 * s

                RetroShadow {
                    x: -margin
                    y: -margin
                    width: shell.width + 2 * margin
                    height: shell.height + 2 * margin
                    radius: 0.035 * shell.s
                }
                CassetteLayer {
                    objectName: "cassetteUnder"
                    x: 0.2 * shell.s
                    y: 0.24 * shell.s
                    width: 0.6 * shell.s
                    height: 0.15 * shell.s
                    unit: shell.s
                    address: root.address  // qmllint disable unqualified
                    tint: root.tint  // qmllint disable unqualified
                }
                RetroPicture {
                    anchors.fill: parent
                    picture: "cassette"
                }
                CassetteLayer {
                    objectName: "cassetteOver"
                    anchors.fill: parent
                    over: true
                    unit: shell.s
                    address: root.address  // qmllint disable unqualified
                    tint: root.tint  // qmllint disable unqualified
                }
                Text {
                    objectName: "cassetteTitle"
                    x: 0.1 * shell.s
                    y: 0.103 * shell.s
                    width: 0.8 * shell.s
                    text: App.ps.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: Math.max(1, 0.044 * shell.s)
                    font.weight: Font.DemiBold
                    font.italic: true
                    color: Kit.pal.retroLabelInk
                }
                Text {
                    objectName: "cassetteArtists"
                    x: 0.1 * shell.s
                    y: 0.172 * shell.s
                    width: 0.8 * shell.s
                    text: App.ps.artists
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: Math.max(1, 0.03 * shell.s)
                    font.weight: Font.Medium
                    font.italic: true
                    color: Kit.pal.retroLabelInkSoft
                }
                Text {
                    x: 0.835 * shell.s
                    y: 0.262 * shell.s
                    text: "A"
                    textFormat: Text.PlainText
                    font.pixelSize: Math.max(1, 0.075 * shell.s)
                    font.weight: Font.ExtraBold
                    color: Kit.pal.retroBadgeInk
                }
            }
        }
    }
}
