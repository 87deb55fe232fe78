pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The plug-in market's cards, two across, as placeholders.
Grid {
    id: market
    objectName: "market-skeleton"
    property int count: 6
    property bool np: false
    columns: 2
    columnSpacing: 16
    rowSpacing: 16
    Repeater {
        model: market.count
        Rectangle {
            id: card
            required property int index
            objectName: "marketCard" + index
            width: (market.width - market.columnSpacing) / 2
            height: body.implicitHeight + 36
            radius: 16
            color: Kit.pal.marketCardSurface
            border.width: 1
            border.color: Kit.pal.line
            Column {
                id: body
                x: 18
                y: 18
                width: card.width - 36
                spacing: 14
                Row {
                    width: parent.width
                    spacing: 12
                    Bone { width: 46; height: 46; radius: 12; np: market.np }
                    Item {
                        width: Math.max(0, parent.width - 46 - 64 - 2 * parent.spacing)
                        height: 46
                        BoneText { y: 2; size: Kit.type.leadLarge; lineHeight: 1.25; width: parent.width * Kit.boneWidth(card.index) / 100; np: market.np }
                        BoneText { anchors.bottom: parent.bottom; anchors.bottomMargin: 2; size: Kit.type.small; lineHeight: 1.25; width: 76; np: market.np }
                    }
                    Bone { width: 64; height: 28; radius: 14; anchors.verticalCenter: parent.verticalCenter; np: market.np }
                }
                Column {
                    width: parent.width
                    spacing: 4
                    BoneText { size: Kit.type.body; lineHeight: 1.45; width: parent.width * 0.92; np: market.np }
                    BoneText { size: Kit.type.body; lineHeight: 1.45; width: parent.width * Kit.boneWidth(card.index + 2) / 100; np: market.np }
                }
                Item {
                    width: parent.width
                    height: 12 * 1.3
                    Row {
                        spacing: 10
                        BoneText { size: Kit.type.small; width: 58; np: market.np }
                        BoneText { size: Kit.type.small; width: 42; np: market.np }
                    }
                    BoneText { anchors.right: parent.right; size: Kit.type.small; width: 96; np: market.np }
                }
            }
        }
    }
}
