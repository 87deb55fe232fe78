pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A menu filled afresh each time it opens by `filler`, a function given the
// menu; fillers add to it with addEntry and addSeparator.
Menu {
    id: menu

    property var filler

    // The entries shown. Held here as well: an entry the script made belongs
    // to the script engine, whose collector may take it while the menu still
    // shows it, and a click on it is then lost.
    property var held: []

    function addEntry(text: string, run: var) {
        const made = entry.createObject(null, { text: text, run: run })
        menu.held = menu.held.concat([made])
        menu.addItem(made)
    }
    function addSeparator() {
        const made = separator.createObject(null)
        menu.held = menu.held.concat([made])
        menu.addItem(made)
    }
    function refill() {
        for (let i = menu.count - 1; i >= 0; --i)
            menu.takeItem(i)
        for (const old of menu.held)
            old.destroy()
        menu.held = []
        if (menu.filler)
            // A callback handed in: qmllint cannot know it is one.
            menu.filler(menu)  // qmllint disable
    }

    onAboutToShow: refill()

    Component {
        id: entry
        MenuItem {
            id: entryItem
            property var run
            objectName: text
            // A callback handed in: qmllint cannot know it is one.
            onTriggered: run()  // qmllint disable
            // An entry may name a plug-in's own action: shown as typed.
            contentItem: Text {
                text: entryItem.text
                textFormat: Text.PlainText
                font: entryItem.font
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: entryItem.down || entryItem.highlighted ? entryItem.palette.highlightedText : entryItem.palette.windowText
            }
        }
    }
    Component {
        id: separator
        MenuSeparator {
            objectName: "separator"
        }
    }
}
