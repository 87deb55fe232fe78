pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQml.Models
import Vozo

// The application menu in the hidden title bar: one title per menu, each
// opening its items below it. The items and their actions live in App.shell.menus.
Row {
    id: bar
    height: 24
    spacing: 2

    // Dark with the theme, and over the now-playing view whatever the theme.
    property bool dark: Kit.dark || App.nowPlaying.shown
    readonly property Pal pal: bar.dark ? Kit.darkPal : Kit.pal

    // The accelerators work while the main window has the focus.
    Instantiator {
        model: App.shell.menus.accelerators
        delegate: Shortcut {
            required property var modelData
            sequence: modelData.keys
            onActivated: App.shell.menus.activate(modelData.top, modelData.index)
        }
    }

    Repeater {
        model: App.shell.menus.items
        delegate: Item {
            id: title
            required property var modelData
            required property int index
            width: label.implicitWidth + 16
            height: bar.height

            Rectangle {
                anchors.fill: parent
                radius: 5
                color: bar.pal.menuTitleHover
                opacity: area.containsMouse || popup.opened ? 0.08 : 0
            }
            Text {
                id: label
                objectName: "menuLabel" + title.index
                anchors.centerIn: parent
                text: title.modelData.label
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.body
                color: bar.pal.menuText
            }
            MouseArea {
                id: area
                objectName: "menuTitle" + title.index
                anchors.fill: parent
                hoverEnabled: true
                onClicked: popup.open()
            }
            Popup {
                id: popup
                y: title.height + 2
                padding: 4
                background: Rectangle {
                    radius: 8
                    color: bar.pal.menuSurface
                    border.color: bar.pal.menuBorder
                }
                // The piece carries ids, so it is made at once, not deferred.
                contentItem: Column {  // qmllint disable
                    // Rows are made when their menu opens: every menu's rows
                    // made before the first frame would delay it for menus
                    // most starts never open.
                    Repeater {
                        model: popup.visible ? title.modelData.items : []
                        delegate: Item {
                            id: row
                            required property var modelData
                            required property int index
                            width: 240
                            height: row.modelData.separator ? 9 : 26
                            Rectangle {
                                visible: row.modelData.separator
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 1
                                color: bar.pal.menuRule
                            }
                            Rectangle {
                                visible: !row.modelData.separator
                                anchors.fill: parent
                                radius: 5
                                color: bar.pal.menuHighlight
                                opacity: itemArea.containsMouse ? 0.9 : 0
                            }
                            Text {
                                visible: !row.modelData.separator
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: Kit.type.body
                                color: itemArea.containsMouse ? bar.pal.menuHighlightText : bar.pal.menuText
                            }
                            Text {
                                visible: !row.modelData.separator
                                anchors.right: parent.right
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.shortcut
                                textFormat: Text.PlainText
                                font.pixelSize: Kit.type.small
                                color: itemArea.containsMouse ? bar.pal.menuHighlightText : bar.pal.menuShortcut
                            }
                            MouseArea {
                                id: itemArea
                                anchors.fill: parent
                                enabled: !row.modelData.separator
                                hoverEnabled: true
                                onClicked: {
                                    popup.close()
                                    App.shell.menus.activate(title.index, row.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
