pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A grid of playlist cards, five across, as placeholders.
Grid {
    id: cards
    property int count: 5
    property bool np: false
    columns: 5
    columnSpacing: 20
    rowSpacing: 24
    readonly property real cell: Math.max(0, (width - 4 * columnSpacing) / 5)
    Repeater {
        model: cards.count
        Column {
            id: card
            required property int index
            objectName: "card" + index
            width: cards.cell
            spacing: 10
            Bone { width: card.width; height: card.width; radius: 15; np: cards.np }
            Column {
                width: card.width
                spacing: 3
                BoneText { size: Kit.type.body; lineHeight: 1.35; width: parent.width * Kit.boneWidth(card.index) / 100; np: cards.np }
                BoneText { size: Kit.type.small; width: parent.width * 0.45; np: cards.np }
            }
        }
    }
}
