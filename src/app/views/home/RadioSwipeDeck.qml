import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The radio hero's deck of station cards: the front card upright, the next
// ones peeking out to the right and the earlier ones to the left, smaller,
// lower, tilted and darker the further they are; a card swings out and
// sinks behind the next while the deck turns. Poses follow the motion's
// position every frame; only cards within 2.25 of the front are built.
CarouselStage {
    id: deck

    required property RadioHero hero

    objectName: "radio-swipe-deck"
    width: 316
    height: 254

    // Loaded: reads ids unbound.
    // qmllint disable unqualified
    Repeater {
        model: deck.hero.stations.length

        Loader {
            id: slot
            required property int index
            // Siblings stack by the slots' order, so the slot carries the pose's.
            z: item ? item.z : 0  // qmllint disable
            // qmllint disable unqualified
            active: Math.abs(deck.motion.delta(index, deck.motion.position)) <= 2.25
            // Qt 6.4's Loader refuses a bound component: the card reads the
            // slot and the deck unbound.
            // qmllint disable unqualified
            sourceComponent: Item {
                id: card
                readonly property var station: deck.hero.stations[slot.index]
                readonly property bool isFront: deck.hero.frontIndex === slot.index

                objectName: station.id
                x: 55
                y: 6
                width: 206
                height: 242
                z: pose.z
                opacity: pose.opacity
                scale: pose.scale
                rotation: pose.rotate
                transform: Translate {
                    x: pose.x
                    y: pose.y
                }

                SwipeCardPose {
                    id: pose
                    delta: deck.motion.delta(slot.index, deck.motion.position)
                }

                // One blur shared by every card: a drop shadow of its own built
                // layers and shaders for each card that came within reach.
                BoxShadow {
                    anchors.fill: parent
                    inset: 8
                    offsetY: 14
                    blur: 16
                    reach: 16
                    corner: 22
                    color: Kit.pal.coverShadow
                }

                T.AbstractButton {
                    id: face
                    objectName: "card-face"
                    anchors.fill: parent
                    padding: 0
                    focusPolicy: Qt.NoFocus
                    Accessible.name: card.station.title + " #" + (slot.index + 1)
                    Accessible.role: Accessible.Button

                    // The piece carries ids, so it is made at once, not deferred.
                    contentItem: Item {  // qmllint disable
                        // qmllint disable unqualified
                        CoverFillFallback {
                            objectName: "card-art"
                            source: card.isFront ? deck.hero.trackArt : card.station.image
                            title: card.station.title
                            px: 600
                            radius: 22
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 22
                            gradient: Gradient {
                                GradientStop { position: 0.42; color: Kit.pal.inkClear }
                                GradientStop { position: 0.72; color: Kit.pal.expandShadeMid }
                                GradientStop { position: 1; color: Kit.pal.expandShadeBottom }
                            }
                        }
                        Row {
                            x: 14
                            width: parent.width - 28
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 12
                            spacing: 6
                            Text {
                                objectName: "card-name"
                                width: parent.width - number.width - parent.spacing
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.station.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: Kit.type.bodyLarge
                                font.weight: 700
                                color: "white"
                            }
                            Text {
                                id: number
                                anchors.verticalCenter: parent.verticalCenter
                                text: String(slot.index + 1).padStart(2, "0")
                                textFormat: Text.PlainText
                                font.pixelSize: Kit.type.caption
                                font.weight: 600
                                color: Kit.pal.darkTextTag
                            }
                        }
                        Rectangle {
                            objectName: "card-veil"
                            anchors.fill: parent
                            radius: 22
                            color: "black"
                            opacity: pose.dim
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 22
                            color: "transparent"
                            border.width: 1
                            border.color: Kit.pal.glassRaised
                        }
                    }

                    onClicked: {
                        if (deck.motion.consumeDragClick())
                            return
                        if (card.isFront)
                            deck.hero.playFront()
                        else
                            deck.motion.focus(slot.index)
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
