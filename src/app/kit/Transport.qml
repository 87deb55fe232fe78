pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A transport row: shuffle, previous, play, next and repeat on the kit's
// round buttons, sized from `size`. It shows the state it is given and tells
// each press; shuffle and repeat take `colorFn()` while on (`color` when no
// function is given) and `dimColor` while off; next is never dimmed.
Row {
    id: root

    property bool shuffle: false
    property int repeat: 0
    property bool playing: false
    property string shuffleGlyph: "outline/shuffle"
    property string repeatGlyph: "outline/repeat"

    property var colorFn: null
    property real size: 22
    property color color: "white"
    property color dimColor: Kit.pal.darkTextDim

    // A callback handed in: qmllint cannot know it is one.
    readonly property color litColor: root.colorFn ? root.colorFn() : root.color  // qmllint disable

    signal shuffleClicked()
    signal prevClicked()
    signal playClicked()
    signal nextClicked()
    signal repeatClicked()

    objectName: "transport"
    spacing: size / 2

    IconButton {
        objectName: "shuffle"
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.shuffleGlyph
        size: 0.62 * root.size
        color: root.shuffle ? root.litColor : root.dimColor
        label: Kit.T("Shuffle", Kit.language)
        onClicked: root.shuffleClicked()
    }
    IconButton {
        objectName: "prev"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-back"
        size: 0.85 * root.size
        color: root.color
        label: Kit.T("Previous", Kit.language)
        onClicked: root.prevClicked()
    }
    PlayButton {
        objectName: "play"
        anchors.verticalCenter: parent.verticalCenter
        playing: root.playing
        size: 1.25 * root.size
        color: root.color
        onClicked: root.playClicked()
    }
    IconButton {
        objectName: "next"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "skip-forward"
        size: 0.85 * root.size
        color: root.color
        label: Kit.T("Next", Kit.language)
        onClicked: root.nextClicked()
    }
    IconButton {
        objectName: "repeat"
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.repeatGlyph
        size: 0.62 * root.size
        color: root.repeat !== 0 ? root.litColor : root.dimColor
        label: Kit.T("Repeat", Kit.language)
        onClicked: root.repeatClicked()
    }
}
