pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The drawer's capsule row: Play and Shuffle over the listed songs when
// there are any, then the extra capsule it holds (follow or save).
Flow {
    id: root
    objectName: "peekCapsules"

    required property PeekBody body

    topPadding: 8
    spacing: 8

    PeekCapsule {
        objectName: "peek-play-all"
        visible: root.body.trackCount > 0
        glyph: "play"
        glyphSize: 11
        label: Kit.T("Play", Kit.language)
        leftPadding: 14
        rightPadding: 14
        outlined: false
        labelWeight: 600
        fill: Kit.pal.button
        hoverFill: Kit.pal.buttonHover
        textColor: Kit.pal.onButton
        onClicked: root.body.playAll()
    }
    PeekCapsule {
        objectName: "peek-shuffle-all"
        visible: root.body.trackCount > 0
        glyph: "shuffle"
        label: Kit.T("Shuffle", Kit.language)
        onClicked: root.body.shuffleAll()
    }
}
