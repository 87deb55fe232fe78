import QtQuick
import Vozo

// What the home page says when there is nothing to show: the local
// library asks for a music folder (or says it is looking), a source that
// needs an account asks to sign in, any other says there is nothing here.
Item {
    id: root

    required property HomeModel home

    objectName: "empty-home"
    implicitHeight: Math.max(560, column.implicitHeight + 88 + 84)

    Column {
        id: column
        anchors.centerIn: parent
        anchors.verticalCenterOffset: (88 - 84) / 2
        width: Math.max(0, root.width - 80)
        spacing: 8

        // The tile of the scanning, sign-in and nothing states.
        Rectangle {
            visible: root.home.emptyState !== "local"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 80
            color: "transparent"
            Rectangle {
                width: 72
                height: 72
                radius: 20
                color: Kit.pal.hover
                Icon {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    name: root.home.emptyState === "scanning" ? "folder" : "music-2"
                    color: Kit.pal.muted
                }
            }
        }

        // The sleeve and its disc.
        Item {
            visible: root.home.emptyState === "local"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 108
            height: 116
            Rectangle {
                x: 108 - 88 + 16
                y: 10
                width: 88
                height: 88
                radius: 44
                border.width: 1
                border.color: Kit.pal.emptyDiscRim
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Kit.pal.emptyDiscStart }
                    GradientStop { position: 1; color: Kit.pal.emptyDiscEnd }
                }
            }
            Rectangle {
                width: 108
                height: 108
                radius: 14
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Kit.pal.emptySleeveStart }
                    GradientStop { position: 1; color: Kit.pal.emptySleeveEnd }
                }
            }
        }

        Text {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: {
                switch (root.home.emptyState) {
                case "scanning": return Kit.T("Looking for music…", Kit.language)
                case "local": return root.home.hasFolders ? Kit.T("No music found", Kit.language) : Kit.T("Add a music folder", Kit.language)
                case "signIn": return Kit.T("Sign in to %s", Kit.language).replace("%s", root.home.sourceName)
                default: return Kit.T("Nothing here yet", Kit.language)
                }
            }
            textFormat: Text.PlainText
            font.pixelSize: root.home.emptyState === "local" ? Kit.type.subtitle : Kit.type.heading
            font.weight: root.home.emptyState === "local" ? 600 : 700
            font.letterSpacing: root.home.emptyState === "local" ? -0.2 : -0.3
            color: Kit.pal.text
        }
        Text {
            objectName: "emptyBody"
            visible: text !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(420, parent.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.45
            text: {
                switch (root.home.emptyState) {
                case "scanning": return Kit.T("Songs will show here as they're found.", Kit.language)
                case "local": return root.home.hasFolders ? Kit.T("There are no music files in the folders you chose. Try another.", Kit.language)
                                                          : Kit.T("Add the folders where your music lives", Kit.language)
                case "signIn": return ""
                default: return root.home.canSearch ? Kit.T("Search for something to play.", Kit.language) : ""
                }
            }
            font.pixelSize: root.home.emptyState === "local" ? Kit.type.body : Kit.type.bodyLarge
            color: Kit.pal.muted
        }

        Item {
            visible: root.home.emptyState === "local"
            width: parent.width
            height: addFolder.height + 6
            PillButton {
                id: addFolder
                objectName: "add-folder"
                y: 6
                anchors.horizontalCenter: parent.horizontalCenter
                label: Kit.T("Add a Music Folder", Kit.language)
                onClicked: root.home.addMusicFolder()
            }
        }
        Item {
            visible: root.home.emptyState === "signIn"
            width: parent.width
            height: signIn.height + 10
            PillButton {
                id: signIn
                objectName: "sign-in"
                y: 10
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: "user"
                label: Kit.T("Sign In", Kit.language)
                onClicked: root.home.signIn()
            }
        }

        // The plug-ins card of the local library.
        Item {
            visible: root.home.emptyState === "local"
            width: parent.width
            height: card.height + 24
            Rectangle {
                id: card
                y: 24
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(360, parent.width * 0.9)
                height: cardColumn.implicitHeight + 44
                radius: 18
                color: Kit.pal.sidebar
                Column {
                    id: cardColumn
                    y: 22
                    width: parent.width - 48
                    x: 24
                    spacing: 6
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Kit.T("Plugins", Kit.language)
                        font.pixelSize: Kit.type.bodyLarge
                        font.weight: 600
                        color: Kit.pal.text
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: Kit.T("Browse plugins or connect more music sources.", Kit.language)
                        font.pixelSize: Kit.type.small
                        color: Kit.pal.muted
                    }
                    Item {
                        width: parent.width
                        height: plugins.height + 4
                        PillButton {
                            id: plugins
                            objectName: "empty-plugins"
                            y: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: Kit.T("Open Plugins", Kit.language)
                            fill: "hover"
                            textColor: Kit.pal.text
                            onClicked: root.home.openPlugins()
                        }
                    }
                }
            }
        }
    }
}
