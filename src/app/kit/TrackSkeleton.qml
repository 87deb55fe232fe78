pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The song list's placeholder, laid out like the list that replaces it.
Item {
    id: skeleton
    objectName: "skeleton"
    property bool covers: true
    // Drawn over a collection backdrop, like the list it stands for.
    property bool glass: false
    // The height the floating header takes above the rows.
    property real topOffset: 52
    property Component header
    // Decided once, at build.
    readonly property real winWidth: Window.width > 0 ? Window.width : width
    readonly property int rowCount: Math.max(8, Math.floor((Window.height > 0 ? Window.height : height) / 54))
    readonly property bool albumColumn: 0.78 * winWidth > 740
    readonly property var pad: Kit.trackListPadding(glass, winWidth, topOffset, 84)

    Column {
        x: skeleton.pad.left
        y: skeleton.pad.top
        width: skeleton.width - skeleton.pad.left - skeleton.pad.right
        Loader {
            x: 12
            width: parent.width - 24
            sourceComponent: skeleton.header
        }
        Repeater {
            model: skeleton.rowCount
            Item {
                id: bonesRow
                required property int index
                objectName: "boneRow" + index
                width: parent.width
                height: 54
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 14
                    readonly property real fixed: 26 + (skeleton.covers ? 38 + 14 : 0) + 32 + 14 + 44 + 14 * 2
                    readonly property real flexible: Math.max(0, width - fixed - (skeleton.albumColumn ? 14 : 0))
                    Item {
                        width: 26
                        height: parent.height
                        BoneText { anchors.centerIn: parent; width: 12; size: Kit.type.body }
                    }
                    Bone {
                        visible: skeleton.covers
                        width: 38
                        height: 38
                        radius: 6
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Column {
                        width: skeleton.albumColumn ? parent.flexible * 3 / 5 : parent.flexible
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        BoneText { size: Kit.type.bodyLarge; width: parent.width * 0.8 * Kit.boneWidth(bonesRow.index) / 100 }
                        BoneText { size: Kit.type.label; width: parent.width * 0.55 * Kit.boneWidth(bonesRow.index + 5) / 100 }
                    }
                    Item {
                        objectName: "albumBones"
                        visible: skeleton.albumColumn
                        width: parent.flexible * 2 / 5
                        height: parent.height
                        BoneText {
                            anchors.verticalCenter: parent.verticalCenter
                            size: Kit.type.label
                            width: parent.width * 0.8 * Kit.boneWidth(bonesRow.index + 3) / 100
                        }
                    }
                    Item { width: 32; height: 32 }
                    Item {
                        width: 44
                        height: parent.height
                        BoneText { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; size: Kit.type.label; width: 30 }
                    }
                }
            }
        }
    }
}
