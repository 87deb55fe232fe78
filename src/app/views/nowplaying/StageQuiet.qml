import QtQuick
import Vozo

// The lyrics stage's top-comment card, centred over the stage: text sized
// from the stage's line size, at most 760 px wide. The layer lets the
// pointer through to the stage.
Item {
    id: layer
    objectName: "quiet-stage"

    required property QuietView view
    property real dim: 0
    // The stage's line size and the window's width.
    property real lineSize: 36
    property real windowWidth: 0

    anchors.fill: parent
    visible: card.present

    HotCard {
        id: card
        anchors.centerIn: parent
        view: layer.view
        dim: layer.dim
        textSize: Math.max(24, Math.min(34, 0.55 * layer.lineSize))
        width: Math.min(0.6 * layer.windowWidth, 760)
        height: implicitHeight
    }
}
