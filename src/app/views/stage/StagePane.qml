import QtQuick
import QtQuick.Window
import Vozo
import Vozo.Kit

// The lyrics stage of the loaded track: a skeleton while the lyrics load, a
// message when there are none, else the sung lines; the quiet card on top.
// The content is rebuilt only when that state changes.
Item {
    id: stage
    objectName: "stage"

    // The glow of the sung word and the sparks: the cover's light tint.
    property color glow: Kit.pal.stageGlow
    readonly property real windowWidth: Window.width
    readonly property real windowHeight: Window.height
    readonly property real size: StageViews.fontSize(windowWidth)
    readonly property alias dim: dimLevel.value

    // It rises in with the view's opening, one step after the tabs.
    opacity: NpViews.riseOpacity(1, App.nowPlaying.t, App.nowPlaying.still)
    transform: Translate { y: NpViews.riseDrop(1, App.nowPlaying.t, App.nowPlaying.still) }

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
        objectName: "stageContent"
        anchors.fill: parent
        sourceComponent: [loading, missing, sung][lyricLines.state]
    }

    Component {
        id: loading
        Item {
            objectName: "stageLoading"
            visible: quietView.underShown(stage.dim)  // qmllint disable unqualified
            opacity: quietView.underOpacity(stage.dim)  // qmllint disable unqualified
            StageSkeleton {
                anchors.fill: parent
                size: stage.size  // qmllint disable unqualified
            }
        }
    }
    Component {
        id: missing
        Item {
            objectName: "stageNoLyrics"
            visible: quietView.underShown(stage.dim)  // qmllint disable unqualified
            opacity: quietView.underOpacity(stage.dim)  // qmllint disable unqualified
            Text {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                text: Kit.T("No lyrics. Enjoy the music.", Kit.language)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Kit.pal.darkTextQuiet
                font.pixelSize: Kit.type.title
                font.weight: 800
            }
        }
    }
    Component {
        id: sung
        StageSung {
            lines: lyricLines  // qmllint disable unqualified
            hidden: quietView.quiet && stage.dim > 0.98  // qmllint disable unqualified
            fade: quietView.underShown(stage.dim) ? quietView.underOpacity(stage.dim) : 0  // qmllint disable unqualified
            glow: stage.glow  // qmllint disable unqualified
            size: stage.size  // qmllint disable unqualified
            windowWidth: stage.windowWidth  // qmllint disable unqualified
            windowHeight: stage.windowHeight  // qmllint disable unqualified
        }
    }

    StageQuiet {
        view: quietView
        dim: stage.dim
        lineSize: stage.size
        windowWidth: stage.windowWidth
    }
}
