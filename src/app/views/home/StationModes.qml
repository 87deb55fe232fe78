import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Vozo

// Two to four stations side by side as wide, low cards that glow in their
// artwork's colours where the pointer is; one click starts, pauses or
// resumes a station. Drawn for the home feed's row kind 13.
Item {
    id: root

    property var rowData: parent ? parent.rowData : null  // qmllint disable
    // Stand-alone use (tests): the stations, set directly.
    property var cards: rowData ? rowData.cards : []

    objectName: "homeStationModes"
    width: rowData ? rowData.width : implicitWidth
    implicitWidth: 900
    implicitHeight: 98 + 24

    RowLayout {
        x: 12
        width: parent.width - 24
        height: 98
        spacing: 14

        Repeater {
            model: root.cards
            delegate: T.AbstractButton {
                id: card
                required property var modelData
                required property int index

                readonly property string stationKey: Daily.stationKey(card.modelData)
                readonly property bool isCurrent: stationKey !== "" && App.ps.radio === stationKey
                readonly property bool isPlaying: isCurrent && App.ps.playing
                readonly property bool isStarting: stationKey !== "" && Radio.radioStarting === stationKey
                property point pointerAt: Qt.point(0.25, 0.5)

                objectName: "mode-" + modelData.id
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                padding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.name: modelData.title
                Accessible.role: Accessible.Button
                scale: press.value
                onClicked: Daily.stationClick(card.modelData)

                MotionValue {
                    id: press
                    duration: 240
                    ease: [0.22, 1, 0.36, 1]
                    target: card.pressed ? 0.988 : 1
                }
                MotionValue {
                    id: glowLevel
                    duration: 200
                    ease: [0.33, 1, 0.68, 1]
                    target: card.hovered ? 1 : card.isCurrent ? 0.65 : 0
                }
                MotionValue {
                    id: glowX
                    spring: 260
                    bounce: 0.05
                    target: card.hovered ? card.pointerAt.x : 0.18
                }
                MotionValue {
                    id: glowY
                    spring: 260
                    bounce: 0.05
                    target: card.hovered ? card.pointerAt.y : 0.5
                }
                MotionValue {
                    id: shade
                    duration: 240
                    ease: [0.22, 1, 0.36, 1]
                    target: card.isCurrent ? 1 : card.hovered ? 0.6 : 0
                }

                HoverHandler {
                    onPointChanged: {
                        const s = glow.paintedSize
                        if (s.width > 0 && s.height > 0)
                            card.pointerAt = Qt.point(Math.min(1, Math.max(0, point.position.x / s.width)),
                                                      Math.min(1, Math.max(0, point.position.y / s.height)))
                    }
                }

                background: Item {  // qmllint disable
                    RectangularGlow {
                        anchors.fill: parent
                        anchors.margins: 10
                        anchors.topMargin: 10 + 8 * shade.value
                        anchors.bottomMargin: 10 - 8 * shade.value
                        glowRadius: 11
                        cornerRadius: 16
                        color: Kit.pal.cardShade
                        opacity: Math.min(1, shade.value)
                        visible: shade.value > 0.01
                    }
                    Rectangle {
                        id: face
                        anchors.fill: parent
                        radius: 16
                        color: Kit.pal.sidebar
                        border.width: 1
                        border.color: card.isCurrent ? Qt.alpha(Kit.pal.text, 0.22)
                                    : card.hovered ? Qt.alpha(Kit.pal.text, 0.14) : Kit.pal.barLine
                        Behavior on border.color { ColorAnimation { duration: 240 } }
                        clip: true
                        // qmllint disable
                        StationGlow {
                            id: glow
                            objectName: "glow"
                            anchors.fill: parent
                            source: card.modelData.image ? card.modelData.image + "#400" : ""
                            level: glowLevel.value
                            glowX: glowX.value
                            glowY: glowY.value
                            dark: Kit.dark
                            reducedMotion: Kit.reduceMotion
                        }
                        // qmllint enable
                    }
                }

                contentItem: Item {  // qmllint disable
                    Row {
                        x: 16
                        width: parent.width - 32
                        height: parent.height
                        spacing: 14
                        Item {
                            width: 68
                            height: 68
                            anchors.verticalCenter: parent.verticalCenter
                            scale: card.hovered || card.isCurrent ? 1.04 : 1
                            Behavior on scale { NumberAnimation { duration: Kit.reduceMotion ? 0 : 240; easing.type: Easing.OutQuint } }
                            CoverFillFallback {
                                source: card.modelData.image ?? ""
                                title: card.modelData.title ?? ""
                                px: 200
                                radius: 12
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 12
                                color: "transparent"
                                border.width: 1
                                border.color: Kit.pal.coverRim
                            }
                        }
                        Column {
                            width: parent.width - 68 - 38 - 28
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                width: parent.width
                                text: card.modelData.title ?? ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: Kit.type.lead
                                font.weight: 600
                                color: Kit.pal.text
                            }
                            Text {
                                visible: text !== ""
                                width: parent.width
                                text: card.modelData.subtitle ?? ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                lineHeight: 1.38
                                font.pixelSize: Kit.type.small
                                color: Kit.pal.muted
                            }
                        }
                        Rectangle {
                            id: badge
                            objectName: "badge"
                            readonly property bool active: card.isCurrent || card.hovered || card.isStarting
                            width: 38
                            height: 38
                            radius: 19
                            anchors.verticalCenter: parent.verticalCenter
                            color: active ? Kit.pal.button : Kit.pal.hover
                            scale: active ? 1.04 : 1
                            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
                            Behavior on scale { NumberAnimation { duration: Kit.reduceMotion ? 0 : 150; easing.type: Easing.OutCubic } }
                            HomeBars {
                                objectName: "badgeBars"
                                visible: card.isPlaying && !card.hovered
                                anchors.centerIn: parent
                                width: 16
                                height: 14
                                station: true
                                colour: Kit.pal.onButton
                                reducedMotion: Kit.reduceMotion
                            }
                            Icon {
                                objectName: "badgePause"
                                visible: card.isPlaying && card.hovered
                                anchors.centerIn: parent
                                width: 14
                                height: 14
                                name: "pause"
                                color: Kit.pal.onButton
                            }
                            Icon {
                                objectName: "badgePlay"
                                visible: !card.isPlaying
                                anchors.centerIn: parent
                                anchors.horizontalCenterOffset: 1
                                width: 13
                                height: 13
                                name: "play"
                                color: badge.active ? Kit.pal.onButton : Kit.pal.text
                            }
                        }
                    }
                }
            }
        }
    }
}
