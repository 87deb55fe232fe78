import QtQuick
import Vozo

// Play and Shuffle for a list of songs; both always shown.
Row {
    id: pair
    required property PlayPair buttons
    // The Shuffle pill's fill: the collection fill over a backdrop, else
    // the palette's subtle colour.
    property string secondary: "subtle"
    spacing: 10
    PillButton {
        objectName: "play"
        glyph: "play"
        label: Kit.T("Play", Kit.language)
        leftPadding: 24
        rightPadding: 24
        onClicked: pair.buttons.play()
    }
    PillButton {
        objectName: "shuffle"
        glyph: "shuffle"
        label: Kit.T("Shuffle", Kit.language)
        fill: pair.secondary
        textColor: Kit.pal.text
        leftPadding: 20
        rightPadding: 20
        onClicked: pair.buttons.shuffle()
    }
}
