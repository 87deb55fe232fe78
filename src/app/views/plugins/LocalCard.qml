import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The local library's card: built in, always installed; its songs and
// folders, and "Add Folder…" while it is on.
MarketCardFrame {
    id: card
    objectName: "localCard"

    readonly property PluginPage pp: App.pluginPage
    readonly property bool on: facts.enabled

    PluginFacts {
        id: facts
        library: card.library
    }
    bright: on

    Item {
        width: parent.width
        height: 46
        CardHead {
            width: parent.width - right.width - 12
            height: 46
            title: Kit.T("Local Files", Kit.language)
            tile: Rectangle {
                width: 46
                height: 46
                radius: 12
                color: Kit.pal.pluginIconBack
                Icon { anchors.centerIn: parent; width: 22; height: 22; name: "music-2"; color: Kit.pal.text }
            }
            line: CheckChip { objectName: "builtIn"; text: Kit.T("Built-in", Kit.language) }
            onClicked: App.pluginDetail.openPluginDetail(card.library)
        }
        Row {
            id: right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            CheckChip {
                objectName: "statusWord"
                anchors.verticalCenter: parent.verticalCenter
                glyphSize: 12.5
                color: Kit.pal.muted
                text: Kit.T("Installed", Kit.language)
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
        Accessible.name: Kit.T("Configure %s", Kit.language).replace("%s", () => Kit.T("Local Files", Kit.language))
        Accessible.role: Accessible.Button
        onClicked: App.pluginDetail.openPluginDetail(card.library)
        contentItem: Text {
            objectName: "description"
            text: card.pp.localText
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
        id: foot
        width: parent.width
        height: 26
        readonly property int folders: card.pp.folderCount
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            CheckChip { glyph: "puzzle"; glyphSize: 12.5; color: Kit.pal.indigo; text: Kit.T("Sources", Kit.language) }
            CheckChip {
                objectName: "folders"
                visible: foot.folders > 0
                glyph: "folder"
                glyphSize: 12
                weight: 400
                color: Kit.pal.muted
                text: String(foot.folders)
            }
        }
        T.AbstractButton {
            id: add
            objectName: "add-folder"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: card.on
            implicitHeight: 26
            implicitWidth: leftPadding + rightPadding + implicitContentWidth
            leftPadding: 10
            rightPadding: 10
            topPadding: 0
            bottomPadding: 0
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.name: Kit.T("Add Folder…", Kit.language)
            Accessible.role: Accessible.Button
            scale: pressed && !Kit.reduceMotion ? 0.96 : 1
            background: Rectangle {
                radius: 13
                color: add.hovered ? Kit.pal.hover : Kit.pal.sidebar
                border.width: 1
                border.color: Kit.pal.line
            }
            contentItem: Text {
                text: Kit.T("Add Folder…", Kit.language)
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Kit.type.caption
                font.weight: 500
                color: Kit.pal.text
            }
            onClicked: App.sources.addMusicFolder()
        }
    }
}
