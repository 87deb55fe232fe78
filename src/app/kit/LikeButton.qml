pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A song's heart: the outline heart in `color`, or the filled heart in
// `tint` when liked. A click pops the glyph (from 0.2 with a burst when
// liking, from 0.8 when unliking, neither when the click asks for a sign-in
// instead) and asks for the toggle. The heart shows only while its source
// can like the song, and asks for the song's state whenever it shows for
// another song.
Item {
    id: root

    // The song's source can like it.
    property bool available: true
    property bool liked: false
    // A click opens the sign-in prompt rather than toggling.
    property bool signedOut: false
    // The glyph's size in pixels.
    property real size: 16
    property color color: Kit.pal.muted
    property color tint: Kit.pal.likeRed
    // The song shown; a new one asks for its state.
    property string key

    // The click: the owner toggles the song.
    signal toggleAsked()
    // The song's state is wanted.
    signal wanted()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    function want() {
        if (root.available && root.key !== "")
            root.wanted()
    }
    Component.onCompleted: want()
    onKeyChanged: want()
    onAvailableChanged: want()

    function click() {
        const was = root.liked
        if (!root.signedOut) {
            pop.jumpTo(was ? 0.8 : 0.2)
            pop.target = 1
            if (!was && !Kit.reduceMotion)
                burst.start()
        }
        root.toggleAsked()
    }

    MotionValue {
        id: pop
        objectName: "pop"
        spring: 550
        bounce: 0.55
        target: 1
    }

    Item {
        anchors.fill: parent
        scale: Number(pop.value)
        IconButton {
            id: button
            objectName: "heart"
            anchors.centerIn: parent
            visible: root.available
            size: root.size
            glyph: root.liked ? "heart" : "outline/heart"
            color: root.liked ? root.tint : root.color
            label: root.liked ? Kit.T("Unlike", Kit.language) : Kit.T("Like", Kit.language)
            onClicked: root.click()
        }
    }

    LikeBurst {
        id: burst
        objectName: "burst"
        anchors.centerIn: parent
        width: root.size * 3.6
        height: root.size * 3.6
        visible: root.available && running
        glyphSize: root.size
        color: root.tint
    }
}
