pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// Seven lines of lyrics as placeholders.
Column {
    id: lyrics
    property bool np: true
    spacing: 6
    rightPadding: 8
    Repeater {
        model: 7
        Item {
            required property int index
            objectName: "lyricLine" + index
            width: lyrics.width - 8
            height: 30 * 1.25 + 20
            BoneText {
                x: 12
                y: 10
                size: Kit.type.hero
                lineHeight: 1.25
                width: (parent.width - 24) * 0.9 * Kit.boneWidth(parent.index + 1) / 100
                np: lyrics.np
            }
        }
    }
}
