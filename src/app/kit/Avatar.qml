import QtQuick
import Vozo.Kit

// A round picture from the artwork cache, keyed by the address and three
// times the size: a cached one shows at once, one that arrives fades in,
// one that failed (or no address) leaves the placeholder fill.
ArtImage {
    id: root
    property real size: 28
    property color placeholder: Kit.pal.sidebar
    width: size
    height: size
    radius: size / 2
    px: Math.floor(size * 3)
    fillColor: placeholder
}
