pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The header row in the page column: the program's title over the current
// source's name, then the source's navigation buttons, a divider and the
// actions (search, plug-ins, settings, account). The buttons never shrink;
// the title gives way down to nothing, and free room opens between the two.
Item {
    id: root
    implicitHeight: row.height + 2 + 8

    Item {
        id: row
        objectName: "sub-nav-bar"
        y: 2
        width: parent.width * 0.78
        height: Math.max(titleBlock.implicitHeight, buttons.height)
        anchors.horizontalCenter: parent.horizontalCenter

        Item {
            id: titleBlock
            objectName: "titleBlock"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, row.width - buttons.width - 12))
            implicitWidth: title.implicitWidth + (subtitle.visible ? 10 + subtitle.implicitWidth : 0)
            implicitHeight: title.implicitHeight
            height: implicitHeight
            clip: true

            Text {
                id: title
                objectName: "headerTitle"
                // The program's name, never translated.
                text: "Vozo Music"
                textFormat: Text.PlainText
                // Georgia's place on this system: the installed serif.
                font.family: "DejaVu Serif"
                font.pixelSize: Kit.type.headline
                font.weight: Font.Normal
                font.letterSpacing: -0.3
                color: Kit.pal.text
            }
            Text {
                id: subtitle
                objectName: "headerSubtitle"
                x: title.implicitWidth + 10
                width: Math.max(0, parent.width - x)
                anchors.baseline: title.baseline
                visible: text !== ""
                text: HeaderViews.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Kit.type.small
                color: Kit.pal.muted
            }
        }
        Row {
            id: buttons
            objectName: "headerButtons"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Row {
                objectName: "navButtons"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: HeaderViews.items
                    delegate: SubNavIconButton {}
                }
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 14
                Rectangle {
                    x: 6
                    width: 1
                    height: 14
                    color: Kit.pal.line
                }
            }
            Row {
                objectName: "actionButtons"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                HeaderActionButton {
                    objectName: "search-trigger"
                    visible: HeaderViews.canSearch
                    glyph: "search"
                    active: App.shell.searchOpen
                    // A map until the state is typed: qmllint cannot see its keys.
                    label: HeaderViews.texts.search  // qmllint disable
                    onClicked: HeaderViews.openSearch()
                }
                HeaderActionButton {
                    objectName: "nav-plugins"
                    glyph: "store"
                    // A map until the state is typed: qmllint cannot see its keys.
                    label: HeaderViews.texts.plugins  // qmllint disable
                    active: App.router.page === Pages.Plugins
                    onClicked: HeaderViews.openPlugins()
                }
                HeaderActionButton {
                    objectName: "settings-trigger"
                    glyph: "settings"
                    // A map until the state is typed: qmllint cannot see its keys.
                    label: HeaderViews.texts.settings  // qmllint disable
                    onClicked: HeaderViews.openSettings()
                }
                // The current source's account button, once its view lands.
                Loader {
                    objectName: "accountSlot"
                    anchors.verticalCenter: parent.verticalCenter
                    source: App.router.layerOf("accountButton")
                }
            }
        }
    }
}
