import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// One plug-in the community registry offers: its name, version and
// description, its category, and the controls to install or remove it.
Item {
    id: card
    objectName: "listingCard"

    EntryFacts {
        id: facts
        entryId: card.entry.id
    }

    required property var entry
    readonly property PluginPage pp: App.pluginPage
    readonly property bool hovered: hover.hovered

    implicitHeight: body.implicitHeight + 36

    HoverHandler { id: hover }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Kit.pal.marketCardSurface
        border.width: 1
        border.color: card.hovered ? Kit.pal.marketCardEdge : Kit.pal.line
    }
    Column {
        id: body
        x: 18
        y: 18
        width: card.width - 36
        spacing: 14

        Item {
            width: parent.width
            height: 46
            CardHead {
                width: parent.width - action.width - 12
                height: 46
                title: card.entry.name
                // The head makes its tile and line: they read the card unbound.
                // qmllint disable unqualified
                tile: Monogram {
                    radius: 12
                    name: card.entry.name
                    sourceId: card.entry.id
                }
                line: Text {
                    objectName: "version"
                    text: card.entry.version
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.small
                    font.family: "JetBrains Mono"
                    color: Kit.pal.muted
                    elide: Text.ElideRight
                }
                // qmllint enable unqualified
                onClicked: App.pluginDetail.openListing(card.entry.id)
            }
            RegistryAction {
                id: action
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                entryId: card.entry.id
                entryName: card.entry.name
            }
        }
        T.AbstractButton {
            objectName: "open-desc"
            width: parent.width
            implicitHeight: Math.max(38, implicitContentHeight)
            focusPolicy: Qt.TabFocus
            Accessible.name: card.entry.name
            Accessible.role: Accessible.Button
            onClicked: App.pluginDetail.openListing(card.entry.id)
            contentItem: Text {
                objectName: "description"
                text: card.entry.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Kit.type.body
                lineHeight: 1.45
                color: Kit.pal.pluginMeta
            }
        }
        Item {
            width: parent.width
            height: 26
            CheckChip {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "puzzle"
                glyphSize: 12.5
                color: Kit.pal.indigo
                text: card.pp.categoryText(card.entry.category)
            }
            RemovePill {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: facts.installed
                enabled: facts.removable
                Accessible.name: Kit.T("Remove %s", Kit.language).replace("%s", () => card.entry.name)
                onClicked: card.pp.removeEntry(card.entry.id)
            }
        }
        Text {
            objectName: "entryError"
            width: parent.width
            text: facts.error
            visible: text !== ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: Kit.type.small
            color: Kit.pal.dangerText
        }
    }
}
