pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The home feed's two columns of three songs, as placeholders.
Row {
    id: paired
    property bool np: false
    spacing: 24
    Repeater {
        model: 2
        Column {
            id: column
            required property int index
            objectName: "pairedColumn" + index
            width: (paired.width - paired.spacing) / 2
            spacing: 10
            Item {
                width: parent.width
                height: 16 * 1.3 + 4
                BoneText { size: Kit.type.leadLarge; width: 116; np: paired.np }
            }
            Repeater {
                model: 3
                Row {
                    id: song
                    required property int index
                    readonly property int k: column.index * 3 + index
                    width: column.width
                    height: 56
                    spacing: 12
                    Bone { width: 56; height: 56; radius: 10; np: paired.np }
                    Column {
                        width: Math.max(0, song.width - 56 - 32 - 2 * song.spacing)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        BoneText { size: Kit.type.bodyLarge; width: parent.width * 0.85 * Kit.boneWidth(song.k) / 100; np: paired.np }
                        BoneText { size: Kit.type.small; width: parent.width * 0.55 * Kit.boneWidth(song.k + 4) / 100; np: paired.np }
                    }
                    BoneText { size: Kit.type.small; width: 32; anchors.verticalCenter: parent.verticalCenter; np: paired.np }
                }
            }
        }
    }
}
