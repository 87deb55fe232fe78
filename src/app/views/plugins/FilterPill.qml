pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A pill of the plug-ins page: a tab with its count, or a category filter.
T.AbstractButton {
    id: pill

    property string label
    property string countText
    property bool active

    objectName: "tab-" + label
    implicitHeight: 30
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    topPadding: 0
    bottomPadding: 0
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    Accessible.role: Accessible.Button
    scale: feedback.value

    MotionValue {
        id: feedback
        duration: 150
        target: pill.pressed && !Kit.reduceMotion ? 0.96 : 1
    }
    background: Rectangle {
        radius: 15
        color: pill.active ? (pill.hovered ? Kit.pal.buttonHover : Kit.pal.button)
                           : (pill.hovered ? Kit.pal.hover : Kit.pal.sidebar)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    contentItem: Row {
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            font.weight: 500
            color: pill.active ? Kit.pal.onButton : Kit.pal.muted
            maximumLineCount: 1
        }
        Text {
            objectName: "count"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.countText !== ""
            text: pill.countText
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.caption
            font.weight: 500
            // Digits that do not jiggle as the count moves.
            font.family: "JetBrains Mono"
            color: pill.active ? Kit.pal.onButton : Kit.pal.faint
            maximumLineCount: 1
        }
    }
}
