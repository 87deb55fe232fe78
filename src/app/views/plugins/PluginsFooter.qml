pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// Below the cards: what shows when a tab has none.
Column {
    id: foot

    property bool community
    property int shown
    readonly property PluginPage pp: App.pluginPage
    readonly property string trimmedQuery: pp.installedQuery.trim()

    EmptyHint {
        width: parent.width
        visible: foot.community && foot.pp.indexSize > 0 && foot.shown === 0
        text: Kit.T("No plugins match your search or category", Kit.language)
    }
    Column {
        objectName: "installedEmpty"
        width: parent.width
        visible: !foot.community && foot.shown === 0
        topPadding: 48
        bottomPadding: 48
        spacing: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            radius: 12
            color: Kit.pal.sidebar
            Icon { anchors.centerIn: parent; width: 22; height: 22; name: "search"; color: Kit.pal.muted }
        }
        Text {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: foot.trimmedQuery !== "" ? Kit.T("No plugins found for “%s”", Kit.language).replace("%s", () => foot.trimmedQuery)
                                           : Kit.T("No plugins yet", Kit.language)
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.leadLarge
            font.weight: 600
            color: Kit.pal.text
        }
        PillButton {
            objectName: "empty-clear"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: foot.trimmedQuery !== ""
            label: Kit.T("Clear Search", Kit.language)
            fill: "subtle"
            textColor: Kit.pal.text
            onClicked: foot.pp.installedQuery = ""
        }
    }
}
