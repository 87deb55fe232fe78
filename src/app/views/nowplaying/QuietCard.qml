import QtQuick
import Vozo

// The lyrics pane's top-comment card: 22 px text, its top at `cardTop`, from the
// left edge to 24 px short of the right.
HotCard {
    property real cardTop: 0
    x: 0
    y: cardTop
    width: parent ? parent.width - 24 : 0
    height: implicitHeight
    textSize: Kit.type.heading
}
