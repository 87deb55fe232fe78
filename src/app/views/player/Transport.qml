pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The transport row of the now-playing views: shuffle, previous, play,
// next and repeat on the kit's round buttons, sized from `size`. Shuffle
// and repeat take `colorFn()` while on (`color` when no function is given)
// and `dimColor` while off; next is never dimmed here.
Row {
    id: root

    property var colorFn: null
    property real size: 22
    property color color: "white"
    property color dimColor: Kit.pal.darkTextDim

    // A callback handed in: qmllint cannot know it is one.
    readonly property color litColor: root.colorFn ? root.colorFn() : root.color  // qmllint disable

    objectName: "transport"
    spacing: size / 2

    IconButton {
        objectName: "shuffle"
        anchors.verticalCenter: parent.verticalCenter
        glyph: PlayerViews.shuffleIcon(App.ps.shuffle)
        size: 0.62 * root.size
        color: App.ps.shuffle ? root.litColor : root.dimColor
        label: Kit.T("Shuffle")
        onClicked: PlayerViews.toggleShuffle()
    }
    IconButton {
        objectName: "prev"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-back"
        size: 0.85 * root.size
        color: root.color
        label: Kit.T("Previous")
        onClicked: PlayerViews.prev()
    }
    PlayButton {
        objectName: "play"
        anchors.verticalCenter: parent.verticalCenter
        playing: App.ps.playing
        size: 1.25 * root.size
        color: root.color
        onClicked: PlayerViews.togglePlay()
    }
    IconButton {
        objectName: "next"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-forward"
        size: 0.85 * root.size
        color: root.color
        label: Kit.T("Next")
        onClicked: PlayerViews.next()
    }
    IconButton {
        objectName: "repeat"
        anchors.verticalCenter: parent.verticalCenter
        glyph: PlayerViews.repeatIcon(App.ps.repeat)
        size: 0.62 * root.size
        color: App.ps.repeat !== 0 ? root.litColor : root.dimColor
        label: Kit.T("Repeat")
        onClicked: PlayerViews.cycleRepeat()
    }
}
