pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// What a plug-in may reach: the websites, and the programs behind a grant
// the user gives or takes back.
Column {
    id: perms
    objectName: "perms"

    PluginFacts {
        id: facts
        library: perms.library
    }

    required property Library library
    readonly property PluginDetail detail: App.pluginDetail
    readonly property SourceSettings ss: App.sources.settings
    // Read once: the manifest's lists do not change while it is shown.
    readonly property string network: detail.networkLine(library)
    readonly property string warning: detail.programsLine(library)
    readonly property bool granted: facts.granted

    spacing: 10

    Row {
        objectName: "network"
        visible: perms.network !== ""
        width: perms.width
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: "globe"
            color: Kit.pal.muted
        }
        Text {
            objectName: "networkText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 22
            text: perms.network
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.type.body
            lineHeight: 1.4
            color: Kit.pal.muted
        }
    }
    Rectangle {
        id: programs
        objectName: "programs"
        visible: perms.warning !== ""
        width: perms.width
        readonly property real padX: perms.granted ? 0 : 12
        readonly property real padY: perms.granted ? 0 : 10
        height: Math.max(line.implicitHeight, grant.height) + 2 * padY
        radius: 12
        color: perms.granted ? "transparent" : Kit.pal.sidebar
        border.width: perms.granted ? 0 : 1
        border.color: Kit.pal.line

        Icon {
            x: programs.padX
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: "terminal"
            color: perms.granted ? Kit.pal.muted : Kit.pal.text
        }
        Text {
            id: line
            objectName: "programsText"
            x: programs.padX + 24
            anchors.verticalCenter: parent.verticalCenter
            width: programs.width - 2 * programs.padX - 24 - 10 - grant.width
            text: perms.granted ? Kit.T("Allowed to start programs", Kit.language) : perms.warning
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.type.body
            lineHeight: 1.4
            color: perms.granted ? Kit.pal.muted : Kit.pal.text
        }
        T.AbstractButton {
            id: grant
            objectName: "grant"
            anchors.right: parent.right
            anchors.rightMargin: programs.padX
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 30
            implicitWidth: leftPadding + rightPadding + implicitContentWidth
            leftPadding: 12
            rightPadding: 12
            topPadding: 0
            bottomPadding: 0
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            readonly property string label: perms.granted ? Kit.T("Stop Allowing", Kit.language) : Kit.T("Allow Programs", Kit.language)
            Accessible.name: label
            Accessible.role: Accessible.Button
            scale: pressed && !Kit.reduceMotion ? 0.96 : 1
            background: Rectangle {
                radius: 15
                color: perms.granted ? (grant.hovered ? Kit.pal.hover : Kit.pal.sidebar)
                                     : (grant.hovered ? Kit.pal.buttonHover : Kit.pal.button)
                border.width: perms.granted ? 1 : 0
                border.color: Kit.pal.line
            }
            contentItem: Text {
                text: grant.label
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Kit.type.small
                font.weight: 600
                color: perms.granted ? Kit.pal.text : Kit.pal.onButton
                maximumLineCount: 1
            }
            onClicked: perms.ss.grantPrograms(perms.library, !perms.ss.granted(perms.library))
        }
    }
}
