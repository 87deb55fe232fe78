import QtQuick
import Vozo

// The popover's frosted capsule.
FrostedCapsuleItem {
    radius: 22
    topHighlight: 0.1
    bottomHighlight: 0.02
    fill: Kit.pal.frostFill
    rim: Kit.pal.frostEdge
}
