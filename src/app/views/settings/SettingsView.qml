pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vozo.Kit
import Vozo.Core
// The rows and texts come from C++ as maps until they are typed: qmllint
// cannot see their keys.
// qmllint disable

// The settings window: the sidebar with the search and the sections, and the
// rows of the section chosen or of the search, under a header and its
// frosted top edge. Frameless like the main window; moved by the sidebar's
// empty parts and by the header.
Window {
    id: win

    readonly property SettingsWindow model: App.settingsWindow
    // Whether the content is scrolled off its top, or the pointer is on the
    // header: the top edge shows then.
    readonly property bool scrolled: scroll.contentY > 0.5
    readonly property bool edgeShown: scrolled || headerHover.hovered

    width: 780
    height: 640
    minimumWidth: 640
    minimumHeight: 420
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Kit.pal.bg
    title: win.model.texts.title

    Shortcut {
        sequence: "Ctrl+W"
        onActivated: win.close()
    }
    Shortcut {
        sequence: "Ctrl+F"
        onActivated: search.forceActiveFocus()
    }

    ThemeRoot {
        anchors.fill: parent

        Row {
            anchors.fill: parent

            // The sidebar.
            Rectangle {
                objectName: "settingsSidebar"
                width: 200
                height: parent.height
                color: Kit.pal.sidebar

                DragHandler {
                    target: null
                    onActiveChanged: if (active) win.startSystemMove()
                }

                Column {
                    id: side
                    x: 12
                    y: 50
                    width: parent.width - 24
                    spacing: 2

                    Rectangle {
                        width: parent.width
                        height: 32
                        radius: 16
                        color: Kit.pal.bg
                        border.width: 1
                        border.color: search.activeFocus ? Kit.pal.accent : Kit.pal.line

                        TextField {
                            id: search
                            objectName: "settingsSearch"
                            anchors.fill: parent
                            leftPadding: 30
                            rightPadding: 12
                            font.pointSize: Kit.type.label * 0.75
                            placeholderText: win.model.texts.search
                            Accessible.name: win.model.texts.searchLabel
                            text: win.model.query
                            onTextEdited: win.model.query = text
                            color: Kit.pal.text
                            background: null
                        }
                        Icon {
                            x: 11
                            y: 9.5
                            width: 13
                            height: 13
                            name: "search"
                            color: Kit.pal.muted
                        }
                    }
                    Item {
                        width: 1
                        height: 10
                    }
                    Repeater {
                        model: win.model.sections
                        SettingsNavItem {
                            id: navItem
                            required property var modelData
                            width: side.width
                            sectionId: navItem.modelData.id
                            title: navItem.modelData.title
                            icon: navItem.modelData.icon
                            active: !win.model.searching && win.model.shown === navItem.modelData.id
                            onClicked: win.model.choose(navItem.sectionId)
                        }
                    }
                }

                Column {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 14
                    x: 12
                    width: parent.width - 24

                    Item {
                        width: parent.width
                        height: 13
                        DashedDivider {
                            x: 4
                            y: -2
                            width: parent.width - 8
                            colour: "line"
                        }
                    }
                    Row {
                        objectName: "settingsFooter"
                        leftPadding: 6
                        topPadding: 6
                        bottomPadding: 2
                        spacing: 10
                        RoundClip {
                            width: 28
                            height: 28
                            radius: 7
                            contentWidth: 28
                            contentHeight: 28
                            Image {
                                anchors.fill: parent
                                source: "image://kit/vozo-avatar"
                                sourceSize: Qt.size(56, 56)
                                fillMode: Image.PreserveAspectCrop
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            Text {
                                text: win.model.texts.name
                                textFormat: Text.PlainText
                                font.pointSize: Kit.type.label * 0.75
                                font.weight: 600
                                color: Kit.pal.text
                            }
                            Text {
                                visible: win.model.texts.version !== ""
                                text: "v" + win.model.texts.version
                                textFormat: Text.PlainText
                                font.family: "JetBrains Mono"
                                font.pixelSize: Kit.type.caption
                                color: Kit.pal.muted
                            }
                        }
                    }
                }

                // The window's own buttons, at the top left.
                Row {
                    x: 20
                    y: 20
                    spacing: 8
                    SettingsWindowButton {
                        objectName: "settingsClose"
                        fill: Kit.pal.windowClose
                        Accessible.name: win.model.texts.close
                        onClicked: win.close()
                    }
                    SettingsWindowButton {
                        fill: Kit.pal.windowMinimize
                        enabled: false
                        Accessible.name: win.model.texts.minimize
                    }
                    SettingsWindowButton {
                        fill: Kit.pal.windowZoom
                        enabled: false
                        Accessible.name: win.model.texts.maximize
                    }
                }
            }

            Rectangle {
                width: 1
                height: parent.height
                color: Kit.pal.line
            }

            // The content.
            Item {
                id: contentArea
                width: parent.width - 201
                height: parent.height
                clip: true

                Flickable {
                    id: scroll
                    objectName: "settingsScroll"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: rows.height + 52 + 32
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    Connections {
                        target: win.model
                        function onContentChanged() { scroll.contentY = 0 }
                    }

                    Column {
                        id: rows
                        objectName: "settingsRows"
                        x: 28
                        y: 52
                        width: scroll.width - 56
                        spacing: 8

                        Repeater {
                            model: win.model.groups
                            SettingsGroup {
                                id: groupView
                                required property var item
                                width: rows.width
                                group: groupView.item
                                visible: groupView.item.shown
                                first: groupView.item.first
                            }
                        }
                        Text {
                            objectName: "settingsNone"
                            visible: win.model.nothingFound
                            topPadding: 8
                            leftPadding: 4
                            text: win.model.texts.none
                            textFormat: Text.PlainText
                            font.pointSize: Kit.type.songTitle * 0.75
                            color: Kit.pal.muted
                        }
                    }
                }

                Item {
                    id: edge
                    objectName: "settingsTopEdge"
                    width: parent.width
                    height: 58
                    opacity: win.edgeShown ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 180 } }

                    BackdropBlur {
                        anchors.fill: parent
                        source: scroll
                        radius: 16
                        live: edge.visible
                        mask: Gradient {
                            GradientStop { position: 0; color: "black" }
                            GradientStop { position: 0.68; color: "black" }
                            GradientStop { position: 1; color: "transparent" }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0; color: Qt.alpha(win.color, 224 / 255) }
                            GradientStop { position: 0.66; color: Qt.alpha(win.color, 189 / 255) }
                            GradientStop { position: 1; color: Qt.alpha(win.color, 0) }
                        }
                    }
                }

                Item {
                    objectName: "settingsHeader"
                    width: parent.width
                    height: 46
                    HoverHandler { id: headerHover }
                    DragHandler {
                        target: null
                        onActiveChanged: if (active) win.startSystemMove()
                    }
                    Text {
                        objectName: "settingsHeading"
                        x: 32
                        width: parent.width - 64
                        anchors.verticalCenter: parent.verticalCenter
                        text: win.model.heading
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Kit.type.leadLarge
                        font.weight: 600
                        color: Kit.pal.text
                    }
                }
            }
        }
    }
}
