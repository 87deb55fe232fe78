pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The station chip above the title while a radio plays; a click leaves it.
T.AbstractButton {
    id: root

    readonly property string station: Radio.label

    objectName: "radio-chip"
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    topPadding: 3
    rightPadding: 6
    bottomPadding: 3
    leftPadding: 8
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    Accessible.name: NpViews.leaveText(station)
    onClicked: Radio.exitRadio()

    // The station's name comes from its plug-in.
    PlainTip {
        objectName: "radio-tip"
        visible: root.hovered
        text: NpViews.leaveText(root.station)
    }

    readonly property color ink: hovered ? Kit.pal.darkTextStrong : Kit.pal.darkTextSoft
    MotionValue {
        id: ground
        duration: 120
        ease: [0.33, 1, 0.68, 1]
        target: root.hovered ? Kit.pal.darkFillStrong : Kit.pal.clear
    }
    background: Rectangle {
        radius: height / 2
        color: ground.value
    }
    contentItem: Row {
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "radio-tower"
            color: root.ink
        }
        Text {
            objectName: "station"
            anchors.verticalCenter: parent.verticalCenter
            text: root.station
            textFormat: Text.PlainText
            color: root.ink
            font.pointSize: Kit.type.meta * 0.75  // 11.5 px: pixel sizes are whole
            font.weight: Font.Bold
            font.letterSpacing: 0.3
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: "x"
            button: root
            color: root.ink
            opacity: root.hovered ? 1 : 0.5
        }
    }
}
