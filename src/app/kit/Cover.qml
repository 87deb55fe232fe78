import QtQuick
import Vozo.Kit

// A square cover of `size`: the picture, or the music glyph on the hover
// grey while there is none.
ArtImage {
    id: root

    property real size: 42

    width: size
    height: size
    fill: ArtImage.Colour
    fillColor: Kit.pal.hover
    glyph: "music-2"
    glyphColor: Kit.pal.faint
}
