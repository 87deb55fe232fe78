pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The detail of a community registry entry: its tile, name, category,
// versions and install controls on the left; description, facts and the
// registry's link on the scrolling right.
Item {
    id: content
    objectName: "communityDetail"

    EntryFacts {
        id: facts
        entryId: content.entry.id
    }

    // The entry's texts (PluginDetail.listing), copied when it opened.
    required property var entry
    readonly property PluginDetail detail: App.pluginDetail
    readonly property PluginPage pp: App.pluginPage
    readonly property var facts: [
        { key: "id", label: Kit.T("Plugin ID", Kit.language), value: entry.id },
        { key: "license", label: Kit.T("License", Kit.language), value: entry.license },
        { key: "network", label: Kit.T("Network", Kit.language), value: entry.network },
        { key: "programs", label: Kit.T("Programs", Kit.language), value: entry.programs }
    ].filter(f => f.value !== "")

    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight + 44)

    Rectangle {
        id: left
        objectName: "detailLeft"
        width: 224
        height: parent.height
        color: Kit.pal.sidebar
        implicitHeight: identity.implicitHeight + actions.implicitHeight + 44 + 20

        Column {
            id: identity
            x: 22
            y: 22
            width: parent.width - 44
            spacing: 10
            Monogram {
                size: 56
                radius: 14
                name: content.entry.name
                sourceId: content.entry.id
            }
            Text {
                objectName: "detailName"
                width: parent.width
                text: content.entry.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Kit.type.subtitle
                font.weight: 700
                color: Kit.pal.text
            }
            Text {
                objectName: "category"
                text: content.entry.category
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.small
                font.weight: 500
                color: Kit.pal.successGreen
            }
            DetailFactRow {
                objectName: "versionFact"
                label: Kit.T("Version", Kit.language)
                Text {
                    objectName: "factValue"
                    text: content.entry.version
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.small
                    color: Kit.pal.text
                }
            }
            DetailFactRow {
                objectName: "minVersionFact"
                visible: content.entry.minAppVersion !== ""
                label: Kit.T("Minimum App Version", Kit.language)
                Text {
                    objectName: "factValue"
                    text: content.entry.minAppVersion
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.small
                    color: Kit.pal.text
                }
            }
        }
        Column {
            id: actions
            x: 22
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 22
            width: parent.width - 44
            spacing: 8
            RegistryAction {
                width: parent.width
                wide: true
                entryId: content.entry.id
                entryName: content.entry.name
            }
            RemovePill {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: facts.installed
                enabled: facts.removable
                Accessible.name: Kit.T("Remove %s", Kit.language).replace("%s", () => content.entry.name)
                onClicked: content.pp.removeEntry(content.entry.id)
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
    Rectangle {
        x: left.width
        width: 1
        height: parent.height
        color: Kit.pal.line
    }
    Flickable {
        id: scroll
        objectName: "detail-comm-" + content.entry.id
        x: left.width + 1
        width: parent.width - x
        height: parent.height
        clip: true
        contentWidth: width
        contentHeight: right.implicitHeight + 44
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: right
            x: 22
            y: 22
            width: scroll.width - 44
            spacing: 16
            DetailCloseHeader {
                onClose: content.detail.closePluginDetail()
            }
            Text {
                objectName: "description"
                width: parent.width
                text: content.entry.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Kit.type.bodyLarge
                lineHeight: 1.5
                color: Kit.pal.text
            }
            DashedDivider { colour: "line" }
            Repeater {
                model: content.facts
                delegate: Column {
                    id: fact
                    required property var modelData
                    objectName: "fact:" + modelData.key
                    width: parent ? parent.width : 0
                    spacing: 4
                    DetailHeading { text: fact.modelData.label }
                    Text {
                        objectName: "factValue"
                        width: parent.width
                        text: fact.modelData.value
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Kit.type.small
                        color: Kit.pal.text
                    }
                }
            }
            T.AbstractButton {
                id: registry
                objectName: "registryLink"
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.name: Kit.T("Official Registry", Kit.language)
                Accessible.role: Accessible.Link
                contentItem: Text {
                    text: Kit.T("Official Registry", Kit.language)
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.small
                    font.underline: registry.hovered
                    color: Kit.pal.muted
                }
                onClicked: content.detail.openLink(content.detail.registryLink())
            }
        }
    }
}
