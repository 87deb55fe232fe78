import QtQuick
import Vozo.Kit

// The home page's placeholder: with the source's own feed a hero, two
// columns of songs and five cards; without it ten cards.
Column {
    id: home
    objectName: "home-skeleton"
    property bool hero: true
    property bool np: false

    Bone { visible: home.hero; width: home.width; height: 212; radius: 24; np: home.np }
    Item {
        visible: home.hero
        width: home.width
        height: 24 + 1 + 20
        DashedDivider { y: 16 }
    }
    PairedTracksSkeleton { visible: home.hero; width: home.width; np: home.np }
    Item {
        visible: home.hero
        width: home.width
        height: 24 + 1 + 20
        DashedDivider { y: 16 }
    }
    Item {
        visible: home.hero
        width: home.width
        height: 16 * 1.3 + 14
        BoneText { size: Kit.type.leadLarge; width: 128; np: home.np }
    }
    PlaylistCardsSkeleton { width: home.width; count: home.hero ? 5 : 10; np: home.np }
}
