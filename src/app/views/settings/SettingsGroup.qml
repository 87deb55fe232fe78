pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit
// The rows and texts come from C++ as maps until they are typed: qmllint
// cannot see their keys.
// qmllint disable

// One section's box: a heading in search results, else a dashed rule, then
// its rows and blocks with a rule between each two.
Column {
    id: root
    required property var group
    property bool first: true

    objectName: "group-" + root.group.id

    // Search results part their sections with a dashed rule.
    DashedDivider {
        visible: root.group.heading !== "" && !root.first
        width: root.width
        colour: "line"
    }
    Text {
        visible: root.group.heading !== ""
        topPadding: 10
        bottomPadding: 4
        leftPadding: 16
        text: root.group.heading
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.small
        font.weight: 600
        color: Kit.pal.muted
    }
    DashedDivider {
        visible: root.group.heading === ""
        width: root.width
        colour: "line"
    }
    Rectangle {
        width: root.width
        height: box.height
        color: Kit.pal.bg
        Column {
            id: box
            width: parent.width
            Repeater {
                model: root.group.rows
                Column {
                    id: entryBox
                    required property var item
                    width: box.width
                    visible: entryBox.item.shown
                    Rectangle {
                        visible: !entryBox.item.first
                        width: parent.width
                        height: 1
                        color: Kit.pal.line
                    }
                    SettingsRow {
                        visible: !entryBox.item.block
                        entry: entryBox.item
                    }
                    SettingsAbout {
                        visible: entryBox.item.block
                    }
                }
            }
        }
    }
}
