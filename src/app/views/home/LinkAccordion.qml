pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Vozo

// Two to four links as tall picture panels sharing the row; the panel under
// the pointer widens while the others narrow. Drawn for the home feed's row
// kind 15.
Item {
    id: root

    property var rowData: parent ? parent.rowData : null  // qmllint disable
    // Stand-alone use (tests): the links, set directly.
    property var cards: rowData ? rowData.cards : []
    // The panel under the pointer; −1 for none.
    property int active: -1
    readonly property real rowHeight: Daily.accordionHeight(Window.width)
    readonly property real free: Math.max(0, width - 24 - 14 * Math.max(0, cards.length - 1))

    // The sum of the panels' live grow factors, which share the free width.
    function growSum() {
        let sum = 0
        for (let i = 0; i < panels.count; ++i) {
            const p = panels.itemAt(i)
            if (p)
                sum += (p as AccordionPanel).grow
        }
        return sum > 0 ? sum : 1
    }

    objectName: "homeLinkAccordion"
    width: rowData ? rowData.width : implicitWidth
    implicitWidth: 900
    implicitHeight: rowHeight

    Row {
        x: 12
        spacing: 14
        Repeater {
            id: panels
            model: root.cards
            delegate: AccordionPanel {
                required property var modelData
                required property int index
                link: modelData
                width: root.free * grow / root.growSum()
                height: root.rowHeight - 24
                isActive: root.active === index
                growTarget: Daily.accordionGrow(root.active, index)
                onEntered: root.active = index
                // A late exit leaves alone the panel entered since.
                onExited: if (root.active === index) root.active = -1
                onActivated: App.browses.openBrowse(modelData.page)
            }
        }
    }
}
