import QtQuick
import Vozo.Kit

// A picture filling its parent, with the title's gradient (or the hover grey
// for no title) while there is none.
ArtImage {
    anchors.fill: parent
    fill: ArtImage.Gradient
    fillColor: Kit.pal.hover
}
