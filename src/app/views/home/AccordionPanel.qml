import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Vozo

// One panel of the link accordion: its picture, a shade and the caption
// with an arrow.
T.AbstractButton {
    id: panel

    property var link: ({})
    property bool isActive
    property real growTarget: 1
    readonly property real grow: growValue.value

    signal entered()
    signal exited()
    signal activated()

    objectName: "panel-" + (link.page ?? "")
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: link.title ?? ""
    Accessible.role: Accessible.Button
    scale: press.value
    onHoveredChanged: hovered ? entered() : exited()
    onClicked: activated()

    MotionValue {
        id: growValue
        spring: 420
        bounce: 0.08
        target: panel.growTarget
    }
    MotionValue {
        id: press
        duration: 240
        ease: [0.22, 1, 0.36, 1]
        target: panel.pressed ? 0.99 : 1
    }

    background: Item {  // qmllint disable
        RectangularGlow {
            anchors.fill: parent
            anchors.margins: 8
            anchors.topMargin: panel.isActive ? 22 : 14
            anchors.bottomMargin: panel.isActive ? -6 : 2
            glowRadius: panel.isActive ? 16 : 9
            cornerRadius: 24
            color: Kit.pal.cardShade
        }
        Rectangle {
            id: frame
            anchors.fill: parent
            radius: 18
            color: Kit.pal.hover
            layer.enabled: true
            // qmllint disable unqualified
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: frame.width
                    height: frame.height
                    radius: 18
                }
            }
            // qmllint enable unqualified
            Item {
                anchors.fill: parent
                scale: panel.isActive ? 1.045 : 1
                Behavior on scale { NumberAnimation { duration: Kit.reduceMotion ? 0 : 240; easing.type: Easing.OutQuint } }
                CoverFillFallback {
                    source: panel.link.image ?? ""
                    title: panel.link.title ?? ""
                    px: 600
                    radius: 0
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.24; color: Kit.pal.inkClear }
                    GradientStop { position: 0.62; color: Kit.pal.panelShadeMid }
                    GradientStop { position: 1; color: Kit.pal.panelShadeBottom }
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 1
            border.color: Kit.pal.coverRim
        }
    }

    contentItem: Item {
        Row {
            x: 18
            width: parent.width - 36
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 12
            Column {
                width: Math.max(0, parent.width - 34 - 12)
                anchors.bottom: parent.bottom
                spacing: 4
                Text {
                    width: parent.width
                    text: panel.link.title ?? ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Kit.type.subheading
                    font.weight: 700
                    font.letterSpacing: -0.3
                    color: "white"
                }
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: panel.link.subtitle ?? ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    lineHeight: 1.35
                    font.pixelSize: Kit.type.small
                    color: panel.isActive ? Kit.pal.darkTextActive : Kit.pal.darkTextBody
                }
            }
            Rectangle {
                width: 34
                height: 34
                radius: 17
                anchors.bottom: parent.bottom
                color: panel.isActive ? Kit.pal.glassStrong : Kit.pal.glassFaint
                border.width: 1
                border.color: Kit.pal.glassRaised
                scale: panel.isActive ? 1.06 : 0.94
                Behavior on scale { NumberAnimation { duration: Kit.reduceMotion ? 0 : 150; easing.type: Easing.OutCubic } }
                Icon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: "arrow-right"
                    color: "white"
                }
            }
        }
    }
}
