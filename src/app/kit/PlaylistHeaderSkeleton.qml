import QtQuick
import Vozo.Kit

// The collection hero as a placeholder: cover, eyebrow, title, meta line,
// description and the two pills.
Item {
    id: hero
    property bool np: false
    implicitHeight: Math.max(186, info.implicitHeight) + 26

    Bone { id: coverBone; width: 186; height: 186; radius: 14; np: hero.np; y: hero.implicitHeight - 26 - height }
    Column {
        id: info
        x: 186 + 28
        y: hero.implicitHeight - 26 - implicitHeight
        width: Math.max(0, hero.width - x)
        spacing: 6
        BoneText { size: Kit.type.small; width: 36; np: hero.np }
        BoneText { size: Kit.type.title; lineHeight: 1.2; width: info.width * 0.48; np: hero.np }
        BoneText { size: Kit.type.body; width: 180; np: hero.np }
        Column {
            topPadding: 2
            width: info.width
            BoneText { size: Kit.type.small; lineHeight: 1.45; width: info.width * 0.78; np: hero.np }
            BoneText { size: Kit.type.small; lineHeight: 1.45; width: info.width * 0.52; np: hero.np }
        }
        Row {
            topPadding: 10
            spacing: 10
            Bone { width: 92; height: 36; radius: 18; np: hero.np }
            Bone { width: 120; height: 36; radius: 18; np: hero.np }
        }
    }
}
