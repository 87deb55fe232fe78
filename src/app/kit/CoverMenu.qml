pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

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
