pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The plug-ins page above its cards: the heading, the tabs with their
// counts, the tab's search field and the install pill; on the Community
// tab also the category filters, the registry's state and its skeleton.
Column {
    id: head

    property bool community
    readonly property PluginPage pp: App.pluginPage

    Text {
        text: Kit.T("Plugins", Kit.language)
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.heading
        font.weight: 600
        color: Kit.pal.text
        bottomPadding: 14
    }
    Item {
        width: parent.width
        height: 32
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            FilterPill {
                label: Kit.T("Installed", Kit.language)
                countText: head.pp.installedCount
                active: !head.community
                onClicked: head.pp.chooseTab(false)
            }
            FilterPill {
                label: Kit.T("Community", Kit.language)
                countText: head.pp.communityCount
                active: head.community
                onClicked: head.pp.chooseTab(true)
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            MarketSearchField {
                objectName: head.community ? "community-search" : "installed-search"
                text: head.community ? head.pp.communityQuery : head.pp.installedQuery
                onEdited: t => {
                    if (head.community)
                        head.pp.communityQuery = t
                    else
                        head.pp.installedQuery = t
                }
            }
            InstallMenu {}
        }
    }
    Item { width: 1; height: 10 }
    Item {
        width: parent.width
        height: 6 + 1 + 18
        DashPainter {
            y: 6
            width: parent.width
            height: 1
            colour: "line"
        }
    }
    Column {
        width: parent.width
        visible: head.community
        Column {
            width: parent.width
            spacing: 0
            Item {
                width: parent.width
                height: 30 + 14
                Row {
                    spacing: 6
                    Repeater {
                        model: ["", "domestic", "global", "podcast"]
                        FilterPill {
                            required property string modelData
                            label: head.pp.categoryText(modelData)
                            active: head.pp.category === modelData
                            onClicked: head.pp.category = modelData
                        }
                    }
                }
                IconButton {
                    objectName: "refresh-registry"
                    anchors.right: parent.right
                    y: (30 - height) / 2
                    glyph: "rotate-cw"
                    size: 16
                    color: Kit.pal.muted
                    label: Kit.T("Refresh Registry", Kit.language)
                    enabled: !head.pp.loading
                    onClicked: head.pp.refreshCommunity()
                }
            }
            CommunityNotice {
                objectName: "failedNotice"
                width: parent.width
                visible: head.pp.failed
                text: Kit.T("Couldn't load the plugin registry", Kit.language)
            }
            PluginMarketSkeleton {
                objectName: "skeleton"
                width: parent.width
                visible: !head.pp.hasIndex && head.pp.loading
                count: 6
            }
            CommunityNotice {
                objectName: "emptyNotice"
                width: parent.width
                visible: head.pp.hasIndex && head.pp.indexSize === 0 && !head.pp.failed && !head.pp.loading
                text: Kit.T("The plugin registry is empty", Kit.language)
            }
        }
    }
}
