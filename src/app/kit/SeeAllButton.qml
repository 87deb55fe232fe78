import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// "See All" with its arrow: opens the whole of a section.
T.AbstractButton {
    id: root
    // The paired columns' smaller form.
    property bool small: false

    objectName: "more"
    hoverEnabled: true
    topPadding: 2
    bottomPadding: 2
    leftPadding: small ? 6 : 8
    rightPadding: small ? 6 : 8
    spacing: small ? 2 : 3
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: topPadding + bottomPadding + implicitContentHeight
    Accessible.name: Kit.T("See All", Kit.language)
    Accessible.role: Accessible.Button

    background: Rectangle {
        radius: 6
        color: root.hovered ? Kit.pal.hover : "transparent"
    }
    contentItem: Row {
        spacing: root.spacing
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Kit.T("See All", Kit.language)
            font.pixelSize: root.small ? Kit.type.small : Kit.type.body
            color: Kit.pal.muted
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: "arrow-right"
            button: root
            color: Kit.pal.muted
        }
    }
}
