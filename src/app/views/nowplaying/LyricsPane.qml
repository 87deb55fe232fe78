import QtQuick
import QtQuick.Window
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The lyrics pane of the loaded track: a skeleton while the lyrics load, a
// short message when there are none, else the timed lines; in a quiet part
// of the song the top-comment card, 18 % of the window's height from the
// top, over the faded lines. The content is rebuilt only when that state
// changes.
Item {
    id: pane
    objectName: "lyricsPane"

    readonly property real windowHeight: Window.height
    readonly property alias dim: dimLevel.value

    LyricLines { id: lyricLines }
    QuietView {
        id: quietView
        lines: lyricLines
    }
    MotionValue {
        id: dimLevel
        objectName: "dim"
        duration: 600
        target: quietView.quiet ? 1 : 0
    }

    Loader {
        objectName: "lyricsContent"
        anchors.fill: parent
        sourceComponent: [loading, missing, timed][lyricLines.state]
    }

    Component {
        id: loading
        Item {
            objectName: "lyricsLoading"
            visible: quietView.underShown(pane.dim)  // qmllint disable unqualified
            opacity: quietView.underOpacity(pane.dim)  // qmllint disable unqualified
            LyricsSkeleton { width: parent.width }
        }
    }
    Component {
        id: missing
        Item {
            objectName: "noLyrics"
            visible: quietView.underShown(pane.dim)  // qmllint disable unqualified
            opacity: quietView.underOpacity(pane.dim)  // qmllint disable unqualified
            Text {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                text: Kit.T("No lyrics. Enjoy the music.", Kit.language)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Kit.pal.darkTextQuiet
                font.pixelSize: Kit.type.headline
                font.weight: 700
            }
        }
    }
    Component {
        id: timed
        Flickable {
            id: flick
            objectName: "lyrics"
            clip: true
            visible: quietView.underShown(pane.dim)  // qmllint disable unqualified
            contentWidth: width
            contentHeight: timedLines.height
            // Room below the last line, so that it too can reach its place.
            bottomMargin: pane.windowHeight / 2  // qmllint disable unqualified
            boundsBehavior: Flickable.StopAtBounds

            TimedIndex {
                id: at
                objectName: "timedIndex"
                lines: lyricLines  // qmllint disable unqualified
                playing: App.ps.playing
                player: App.ps
            }
            TimedLines {
                id: timedLines
                view: flick
                width: flick.width - 8
                lines: lyricLines  // qmllint disable unqualified
                current: at.index
                quiet: quietView.quiet  // qmllint disable unqualified
                size: 30
                weight: 800
                lineHeight: 1.25
            }
        }
    }

    QuietCard {
        view: quietView
        dim: pane.dim
        cardTop: pane.windowHeight * 0.18
    }
}
