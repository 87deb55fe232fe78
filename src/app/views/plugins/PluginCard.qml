import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// An installed plug-in's card: where it came from, whether it is on,
// signed in or needs setting up; its switch, update, menu and remove.
MarketCardFrame {
    id: card
    objectName: "pluginCard"

    readonly property PluginPage pp: App.pluginPage
    readonly property PluginInstaller inst: App.pluginInstaller
    readonly property bool on: pluginFacts.enabled
    // Read once: the origin lives on disk and changes only with a new record.
    readonly property string word: pp.originWord(library)
    readonly property string fromLabel: pp.originLabel(library)
    readonly property string fromLink: pp.originLink(library)
    readonly property bool hasUpdate: pluginFacts.availableUpdate !== ""

    PluginFacts {
        id: pluginFacts
        library: card.library
    }

    bright: on
    // An enabled source that can tell its account is asked for it once.
    Component.onCompleted: pp.watchAccount(library)
    Connections {
        target: card.library
        function onAccountRevChanged() { card.pp.watchAccount(card.library) }
    }
    onOnChanged: pp.watchAccount(library)

    Item {
        width: parent.width
        height: 46
        CardHead {
            width: parent.width - right.width - 12
            height: 46
            title: card.library.name
            // The head makes its tile and line: they read the card unbound.
            // qmllint disable unqualified
            tile: PluginIconTray { library: card.library }
            line: CheckChip { objectName: "origin"; text: card.word }
            // qmllint enable unqualified
            onClicked: App.pluginDetail.openPluginDetail(card.library)
        }
        Row {
            id: right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            // Built only while an update waits: most cards never have one.
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: card.hasUpdate
                sourceComponent: PluginUpdateButton { library: card.library }  // qmllint disable unqualified
            }
            PluginStatusBadge {
                anchors.verticalCenter: parent.verticalCenter
                visible: !card.hasUpdate
                library: card.library
            }
            PluginSwitch {
                anchors.verticalCenter: parent.verticalCenter
                library: card.library
            }
        }
    }
    T.AbstractButton {
        objectName: "open-desc"
        width: parent.width
        implicitHeight: Math.max(38, implicitContentHeight)
        focusPolicy: Qt.TabFocus
        Accessible.name: Kit.T("Configure %s", Kit.language).replace("%s", () => card.library.name)
        Accessible.role: Accessible.Button
        onClicked: App.pluginDetail.openPluginDetail(card.library)
        contentItem: Column {
            spacing: 6
            Text {
                objectName: "description"
                width: parent.width
                text: card.pp.description(card.library)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Kit.type.body
                lineHeight: 1.45
                color: Kit.pal.pluginMeta
            }
            PluginNotice {
                objectName: "setupNotice"
                width: parent.width
                text: pluginFacts.setupHint
                visible: text !== ""
            }
            PluginUpdateError {
                width: parent.width
                library: card.library
            }
        }
    }
    Item {
        width: parent.width
        height: Math.max(26, facts.height)
        Flow {
            id: facts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - actions.width - 8
            spacing: 10
            CheckChip { glyph: "puzzle"; glyphSize: 12.5; color: Kit.pal.indigo; text: Kit.T("Sources", Kit.language) }
            T.AbstractButton {
                id: link
                objectName: "originLink"
                visible: card.fromLink !== ""
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: Kit.T("Open on GitHub", Kit.language)
                contentItem: Text {
                    text: card.fromLabel
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.small
                    font.underline: link.hovered
                    color: Kit.pal.muted
                }
                onClicked: App.pluginDetail.openLink(card.fromLink)
            }
            Row {
                objectName: "account"
                readonly property string who: pluginFacts.accountName
                visible: who !== ""
                spacing: 4
                Icon { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; name: "user"; color: Kit.pal.muted }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.who
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.small
                    color: Kit.pal.muted
                }
            }
            Text {
                objectName: "version"
                readonly property string label: card.pp.version(card.library)
                visible: label !== ""
                text: label
                textFormat: Text.PlainText
                font.family: "JetBrains Mono"
                font.pixelSize: Kit.type.caption
                color: Kit.pal.muted
            }
            Icon {
                objectName: "gear"
                visible: card.pp.configurable(card.library)
                width: 12.5
                height: 12.5
                name: "settings"
                color: Kit.pal.faint
            }
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            PluginMenu { library: card.library }
            HoverRemoveButton { library: card.library; cardHovered: card.hovered }
        }
    }
}
