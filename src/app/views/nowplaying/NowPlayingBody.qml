import QtQuick
import QtQuick.Window
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The body: the 46 px title-bar row with the close button, then the layout
// of the pane's kind (standard, stage or wall), rebuilt only when the kind
// changes. Every size follows the window live.
Item {
    id: body
    objectName: "nowPlayingBody"

    required property NpViewState art
    required property bool hovered
    // The view's backdrop, which the wall pane lays over its strips.
    property Item backdrop

    MotionValue {
        id: revealFade
        duration: 200
        ease: [0.33, 1, 0.68, 1]
        nonMotion: true
        target: body.hovered ? 1 : 0
    }

    Item {
        objectName: "titleRow"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 46
        opacity: NpViews.riseOpacity(0, App.nowPlaying.t, App.nowPlaying.still)
        transform: Translate { y: NpViews.riseDrop(0, App.nowPlaying.t, App.nowPlaying.still) }

        // The window has no title bar of its own here: this row moves it.
        DragHandler {
            target: null
            onActiveChanged: if (active) body.Window.window.startSystemMove()
        }
        Item {
            objectName: "close-reveal"
            anchors.centerIn: parent
            width: close.width
            height: close.height
            opacity: revealFade.value
            IconButton {
                id: close
                objectName: "np-close"
                glyph: "chevron-down"
                size: 22
                color: Kit.pal.darkText
                Component.onCompleted: label = Kit.T("Close", Kit.language)
                onClicked: App.nowPlaying.open = false
            }
        }
    }

    Loader {
        id: layout
        objectName: "layout"
        anchors.fill: parent
        sourceComponent: [standard, stage, wall][NpViews.layoutKind]
    }

    Component {
        id: standard
        NpStandardLayout { art: body.art; reveal: revealFade.value }  // qmllint disable unqualified
    }
    Component {
        id: stage
        NpStageLayout { art: body.art; reveal: revealFade.value }  // qmllint disable unqualified
    }
    Component {
        id: wall
        WallPane { art: body.art; backdrop: body.backdrop; reveal: revealFade.value }  // qmllint disable unqualified
    }
}
