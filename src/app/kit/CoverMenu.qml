pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A menu filled afresh each time it opens by `filler`, a function given the
// menu; fillers add to it with addEntry, addSeparator and addSubmenu, or
// hand it a whole list through fillFrom.
Menu {
    id: menu

    property var filler
    // The submenus of the last filling, emptied and destroyed with it.
    property var submenus: []
    // Every entry, line and submenu made for the last filling. Held here as
    // well: what the script made belongs to the script engine, whose
    // collector may take an entry while the menu still shows it, and a
    // click on it is then lost.
    property var held: []

    function addEntry(text: string, run: var) {
        menu.addEntryTo(menu, text, run)
    }
    function addSeparator() {
        menu.addSeparatorTo(menu)
    }
    // A submenu of this menu's own look, which the caller fills with
    // addEntryTo and addSeparatorTo.
    function addSubmenu(title: string): Menu {
        return menu.addSubmenuTo(menu, title)
    }
    function addSubmenuTo(into: Menu, title: string): Menu {
        const sub = submenu.createObject(null, { title: title })
        menu.submenus = menu.submenus.concat([sub])
        menu.held = menu.held.concat([sub])
        into.addMenu(sub)
        // Found by its title, as the entries are.
        into.itemAt(into.count - 1).objectName = title
        return sub
    }
    function addEntryTo(into: Menu, text: string, run: var) {
        const made = entry.createObject(null, { text: text, run: run })
        menu.held = menu.held.concat([made])
        into.addItem(made)
    }
    function addSeparatorTo(into: Menu) {
        const made = separator.createObject(null)
        menu.held = menu.held.concat([made])
        into.addItem(made)
    }
    // Fills the menu from maps: {text, act} an entry, {separator} a line,
    // {text, items} a submenu of such maps. Choosing an entry calls
    // pick(act).
    function fillFrom(items: var, pick: var) {
        menu.fillInto(menu, items, pick)
    }
    function fillInto(into: Menu, items: var, pick: var) {
        for (const it of items) {
            if (it.separator) {
                menu.addSeparatorTo(into)
            } else if (it.items !== undefined) {
                menu.fillInto(menu.addSubmenuTo(into, it.text), it.items, pick)
            } else {
                const act = it.act
                // A callback handed in: qmllint cannot know it is one.
                menu.addEntryTo(into, it.text, () => pick(act))  // qmllint disable
            }
        }
    }
    // Takes the items out; the held ones go with the rest of the filling.
    function empty(from: Menu) {
        for (let i = from.count - 1; i >= 0; --i) {
            // A submenu's entry belongs to the menu, which drops it itself.
            if ((from.itemAt(i) as MenuItem)?.subMenu) {
                from.takeMenu(i)
                continue
            }
            const taken = from.takeItem(i)
            if (taken && menu.held.indexOf(taken) < 0)
                taken.destroy()
        }
    }
    function refill() {
        menu.empty(menu)
        for (const sub of menu.submenus)
            menu.empty(sub)
        for (const old of menu.held)
            old.destroy()
        menu.held = []
        menu.submenus = []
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
    Component {
        id: submenu
        Menu {
            objectName: "submenu"
        }
    }
}
