import QtQuick
import Vozo

// The popover's frosted capsule.
FrostedCapsuleItem {
    radius: 22
    topHighlight: 0.1
    bottomHighlight: 0.02
    fill: Qt.rgba(0x38 / 255, 0x38 / 255, 0x3e / 255, 214 / 255)
    rim: Qt.rgba(1, 1, 1, 41 / 255)
}
