import QtQuick
import QtQuick.Templates as T
import Vozo

// The daily card's play button: white in both appearances, with live
// level bars while its section plays.
T.AbstractButton {
    id: root

    property bool thisQueue
    property bool playing

    readonly property string labelText: Daily.playLabel(root.thisQueue, root.playing, root.hovered)

    objectName: "dailyPlay"
    implicitHeight: 38
    implicitWidth: Math.max(112, leftPadding + rightPadding + implicitContentWidth)
    leftPadding: 20
    rightPadding: 20
    topPadding: 0
    bottomPadding: 0
    spacing: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: labelText
    Accessible.role: Accessible.Button
    scale: press.value

    signal activated()
    onClicked: root.activated()

    MotionValue {
        id: press
        spring: 500
        bounce: 0.15
        target: root.pressed ? 0.95 : 1
    }

    background: Item {  // qmllint disable
        BoxShadow {
            anchors.fill: parent
            offsetY: 6
            blur: 8
            reach: 8
            corner: height / 2
            color: Kit.pal.playShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.hovered ? Kit.pal.lightButtonHover : "white"
            Behavior on color { ColorAnimation { duration: 200 } }
        }
    }

    contentItem: Row {
        spacing: root.spacing
        Item {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            HomeBars {
                objectName: "dailyBars"
                visible: root.playing && !root.hovered
                width: 14
                height: 13
                colour: Kit.pal.lightButtonInk
                reducedMotion: Kit.reduceMotion
            }
            Icon {
                objectName: "dailyGlyph"
                visible: !(root.playing && !root.hovered)
                anchors.fill: parent
                name: root.playing ? "pause" : "play"
                color: Kit.pal.lightButtonInk
            }
        }
        Text {
            objectName: "dailyPlayLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.labelText
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.bodyLarge
            font.weight: 650
            color: Kit.pal.lightButtonInk
        }
    }
}
