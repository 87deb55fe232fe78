import QtQuick
import Vozo

// The artist header's placeholder while the artist loads.
Column {
    Row {
        width: parent.width
        spacing: 28
        bottomPadding: 8
        Bone {
            width: 212
            height: 212
            radius: 106
        }
        Column {
            anchors.bottom: parent.bottom
            width: Math.max(0, parent.width - 212 - 28)
            spacing: 8
            BoneText { size: Kit.type.small; width: 24 }
            BoneText { size: Kit.type.hero; lineHeight: 1.2; width: parent.width * 0.32 }
            BoneText { size: Kit.type.body; width: 160 }
            Column {
                topPadding: 2
                width: parent.width
                BoneText { size: Kit.type.label; lineHeight: 1.45; width: parent.width * 0.78 }
                BoneText { size: Kit.type.label; lineHeight: 1.45; width: parent.width * 0.52 }
            }
            Row {
                topPadding: 10
                spacing: 10
                Bone { width: 92; height: 36; radius: 18 }
                Bone { width: 120; height: 36; radius: 18 }
            }
        }
    }
    Section {
        topPadding: 34
        bottomPadding: 14
        text: Kit.T("Songs", Kit.language)
    }
}
