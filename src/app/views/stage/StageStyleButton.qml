pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The stage style pill beside the pane tabs: the current style and a
// chevron; a press opens the menu of the three styles and Sparks.
T.AbstractButton {
    id: pill
    objectName: "stage-style"

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    topPadding: 6
    rightPadding: 10
    bottomPadding: 6
    leftPadding: 14
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    Accessible.name: Kit.T("Stage Style", Kit.language)
    onPressed: menu.open()

    readonly property color ink: hovered ? Kit.pal.darkGlyph : Kit.pal.darkTextMuted

    StageStyleMenu { id: styles }

    PlainTip {
        visible: pill.hovered && !menu.visible
        text: Kit.T("Stage Style", Kit.language)
    }
    MotionValue {
        id: ground
        duration: 120
        target: pill.hovered ? Kit.pal.darkHover : Kit.pal.whiteClear
    }
    background: Rectangle {
        radius: height / 2
        color: ground.value
    }
    contentItem: Row {
        spacing: 4
        Text {
            objectName: "styleLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: styles.label
            textFormat: Text.PlainText
            color: pill.ink
            font.pixelSize: Kit.type.body
            font.weight: 600
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "chevron-down"
            button: pill
            color: pill.ink
        }
    }

    Menu {
        id: menu
        objectName: "stageStyleMenu"
        y: pill.height + 4
        MenuItem {
            objectName: "style-flow"
            text: styles.items[0].label
            checkable: true
            checked: styles.key === ""
            onTriggered: styles.choose("")
        }
        MenuItem {
            objectName: "style-partita"
            text: styles.items[1].label
            checkable: true
            checked: styles.key === "partita"
            onTriggered: styles.choose("partita")
        }
        MenuItem {
            objectName: "style-tilt"
            text: styles.items[2].label
            checkable: true
            checked: styles.key === "tilt"
            onTriggered: styles.choose("tilt")
        }
        MenuSeparator {}
        MenuItem {
            objectName: "style-sparks"
            text: Kit.T("Sparks", Kit.language)
            checkable: true
            checked: styles.sparks
            onTriggered: styles.toggleSparks()
        }
    }
}
