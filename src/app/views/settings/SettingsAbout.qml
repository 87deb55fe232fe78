pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit
import Vozo.Core
// The rows and texts come from C++ as maps until they are typed: qmllint
// cannot see their keys.
// qmllint disable

// The About section's card: the program's picture, name and version.
Item {
    id: about
    readonly property SettingsWindow model: App.settingsWindow
    objectName: "aboutCard"
    implicitHeight: 72
    width: parent ? parent.width : 0

    Row {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        RoundClip {
            width: 40
            height: 40
            radius: 10
            contentWidth: 40
            contentHeight: 40
            Image {
                anchors.fill: parent
                source: "image://kit/vozo-avatar"
                sourceSize: Qt.size(80, 80)
                fillMode: Image.PreserveAspectCrop
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: about.model.texts.name
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.lead
                font.weight: 600
                color: Kit.pal.text
            }
            Text {
                text: about.model.texts.currentVersion
                textFormat: Text.PlainText
                font.family: "JetBrains Mono"
                font.pixelSize: Kit.type.small
                color: Kit.pal.muted
            }
        }
    }
}
