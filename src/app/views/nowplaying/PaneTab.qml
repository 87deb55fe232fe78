pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// One pane tab: a pill whose ground says active (14 %) or hovered (6 %).
T.AbstractButton {
    id: root

    required property int pane
    required property string label
    readonly property bool active: App.nowPlaying.pane === pane

    objectName: "tab" + pane
    padding: 0
    topPadding: 6
    bottomPadding: 6
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    Accessible.name: label
    Accessible.role: Accessible.PageTab
    onClicked: NpViews.choosePane(pane)

    MotionValue {
        id: ground
        duration: 120
        ease: [0.33, 1, 0.68, 1]
        target: root.active ? Kit.pal.darkSelected : root.hovered ? Kit.pal.darkHover : Kit.pal.clear
    }
    background: Rectangle {
        radius: height / 2
        color: ground.value
    }
    contentItem: Row {
        Text {
            text: root.label
            textFormat: Text.PlainText
            color: root.active ? "white" : Kit.pal.darkTextMuted
            font.pixelSize: Kit.type.body
            font.weight: Font.DemiBold
        }
        // The comments' count beside their tab.
        RollCount {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.pane === 3
            text: visible ? Comments.countText : ""
            color: root.active ? "white" : Kit.pal.darkTextMuted
        }
    }
}
