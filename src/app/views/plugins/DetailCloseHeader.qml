pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// The head of a detail dialog's right column: "About" and the close button.
Item {
    id: header

    signal close()

    width: parent ? parent.width : 0
    implicitHeight: 28

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: Kit.T("About", Kit.language)
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.small
        font.weight: 600
        color: Kit.pal.muted
    }
    T.AbstractButton {
        id: closer
        objectName: "detail-close"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 28
        implicitHeight: 28
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.name: Kit.T("Close", Kit.language)
        Accessible.role: Accessible.Button
        scale: feedback.value
        MotionValue {
            id: feedback
            motion: "softSpring"
            target: closer.pressed && !Kit.reduceMotion ? 0.92 : 1
        }
        background: Rectangle {
            radius: 14
            color: closer.hovered ? Kit.pal.hover : Kit.pal.sidebar
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: "x"
                button: closer
                color: Kit.pal.muted
            }
        }
        onClicked: header.close()
    }
}
