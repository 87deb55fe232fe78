import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// The plug-ins page: its Installed or Community tab (the route's id says
// which), as a grid two cards wide that builds only the rows in view. Cards
// are the models' keyed records, so a card keeps its state while the list
// narrows and widens around it.
GridView {
    id: page
    objectName: "pluginsPage"

    readonly property bool ownScroll: true
    readonly property PluginPage pp: App.pluginPage
    // Fixed for the page's life: a tab switch rebuilds the page.
    readonly property bool onCommunity: pp.communityShown()
    readonly property real topInset: 52
    readonly property real columnWidth: Math.floor(width * 0.78)
    // Every card of the grid is as tall as the tallest one built so far.
    property real cardHeight: 174

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 0
    topMargin: topInset + 12
    bottomMargin: 132 - 16
    leftMargin: Math.floor((width - columnWidth) / 2)
    rightMargin: width - columnWidth - leftMargin - 16
    cellWidth: (columnWidth + 16) / 2
    cellHeight: cardHeight + 16
    ScrollBar.vertical: ScrollBar {
        topPadding: page.topInset
        bottomPadding: 84
    }

    model: onCommunity ? pp.listings : pp.installed

    // The view makes its header, foot and cards in a context of its own:
    // they read the page's ids unbound.
    // qmllint disable unqualified
    header: PluginsHeader {
        width: page.columnWidth
        community: page.onCommunity
    }
    footer: PluginsFooter {
        width: page.columnWidth
        community: page.onCommunity
        shown: page.count
    }
    delegate: Item {
        id: cell
        required property var item
        required property string key
        width: page.cellWidth
        height: page.cellHeight
        Loader {
            id: card
            width: page.cellWidth - 16
            height: page.cardHeight
            sourceComponent: page.onCommunity ? listing : cell.item.lib.id === "local" ? local : plugin
            onImplicitHeightChanged: if (implicitHeight > page.cardHeight) page.cardHeight = implicitHeight
            onLoaded: page.reveal()
        }
        Component {
            id: listing
            ListingCard { entry: cell.item }
        }
        Component {
            id: local
            LocalCard { library: cell.item.lib }
        }
        Component {
            id: plugin
            PluginCard { library: cell.item.lib }
        }
    }

    // qmllint enable unqualified

    // The page opens where it was left.
    property bool placed: false
    function place() {
        if (placed)
            return
        forceLayout()
        const most = Math.max(0, contentHeight + topMargin + bottomMargin - height)
        contentY = originY - topMargin + Math.min(App.router.pageScroll, most)
        placed = true
    }
    Component.onCompleted: Qt.callLater(place)  // qmllint disable
    onContentYChanged: if (placed && !scrollTo.running) App.router.pageScroll = contentY - originY + topMargin

    // The card just installed scrolls itself to the centre, once.
    NumberAnimation {
        id: scrollTo
        target: page
        property: "contentY"
        duration: Kit.reduceMotion ? 0 : 500
        easing.type: Easing.OutCubic
    }
    function reveal() {
        if (page.onCommunity)
            return
        const id = pp.marked
        const at = pp.installedIndexOf(id)
        if (at < 0 || !pp.takeReveal(id))
            return
        // The card's row centred, within the page's ends.
        const row = Math.floor(at / 2)
        const least = originY - topMargin
        const most = Math.max(least, originY + contentHeight + bottomMargin - height)
        const to = Math.min(most, Math.max(least, row * cellHeight + cellHeight / 2 - height / 2))
        scrollTo.from = contentY
        scrollTo.to = to
        scrollTo.restart()
    }
    Connections {
        target: App.pluginInstaller
        // Qt 6.4's qmllint takes Qt.callLater for a property.
        function onRevChanged() { Qt.callLater(page.reveal) }  // qmllint disable
    }
}
