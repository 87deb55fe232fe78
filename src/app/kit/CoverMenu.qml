pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo.Kit

// A menu filled afresh each time it opens by `filler`, a function given the
// menu; fillers add to it with addEntry and addSeparator.
Menu {
    id: menu

    property var filler

    function addEntry(text: string, run: var) {
        menu.addItem(entry.createObject(null, { text: text, run: run }))
    }
    function addSeparator() {
        menu.addItem(separator.createObject(null))
    }
    function refill() {
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        if (menu.filler)
            menu.filler(menu)
    }

    onAboutToShow: refill()

    Component {
        id: entry
        MenuItem {
            property var run
            objectName: text
            onTriggered: run()
        }
    }
    Component {
        id: separator
        MenuSeparator {
            objectName: "separator"
        }
    }
}
