pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The peek drawer's placeholder for an album, or an artist when round.
Item {
    id: peek
    objectName: "peek-skeleton"
    property bool round: false
    property bool np: false
    implicitHeight: body.implicitHeight + 6 + 20

    Column {
        id: body
        x: 20
        y: 6
        width: peek.width - 40
        spacing: 6
        Row {
            width: parent.width
            height: implicitHeight + 12
            spacing: 16
            Bone {
                objectName: "peekCover"
                width: peek.round ? 80 : 84
                height: width
                radius: peek.round ? 40 : 14
                np: peek.np
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: -6
                spacing: 8
                Bone { width: 148; height: 20; radius: 6; np: peek.np }
                Bone { width: 112; height: 12; radius: 5; np: peek.np }
                Row {
                    topPadding: 4
                    spacing: 8
                    Bone { width: 76; height: 30; radius: 15; np: peek.np }
                    Bone { width: 68; height: 30; radius: 15; np: peek.np }
                }
            }
        }
        Item {
            width: parent.width
            height: 17
            DashedDivider { y: 0 }
        }
        Item {
            width: parent.width
            height: 12 + Math.max(13 * 1.3, peek.round ? 28 : 0)
            BoneText { anchors.verticalCenter: parent.verticalCenter; size: Kit.type.body; width: 52; np: peek.np }
            Bone {
                objectName: "peekFollow"
                visible: peek.round
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 116
                height: 28
                radius: 15
                np: peek.np
            }
        }
        Repeater {
            model: 6
            Row {
                id: line
                required property int index
                objectName: "peekRow" + index
                width: body.width
                height: 50
                spacing: 10
                Bone { width: 18; height: 12; radius: 4; anchors.verticalCenter: parent.verticalCenter; np: peek.np }
                Bone { width: 36; height: 36; radius: 7; anchors.verticalCenter: parent.verticalCenter; np: peek.np }
                Column {
                    width: Math.max(0, line.width - 18 - 36 - 32 - 3 * line.spacing)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    BoneText { size: Kit.type.body; width: parent.width * 0.85 * Kit.boneWidth(line.index) / 100; np: peek.np }
                    BoneText { size: Kit.type.caption; width: parent.width * 0.55 * Kit.boneWidth(line.index + 4) / 100; np: peek.np }
                }
                Bone { width: 32; height: 11; radius: 4; anchors.verticalCenter: parent.verticalCenter; np: peek.np }
            }
        }
    }
}
