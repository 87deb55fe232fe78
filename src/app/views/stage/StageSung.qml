import QtQuick
import Vozo
import Vozo.Kit

// The sung lines on the stage's own clock: the previous line fading out,
// the current line (or the interlude's dots in a long break), and at the
// bottom the translation and the next line. Each line view is rebuilt only
// when its key changes; everything moving reads the clock's position.
Item {
    id: sungArea
    objectName: "sung"

    property LyricLines lines
    property bool hidden: false
    property real fade: 1
    property color glow: "white"
    property real size: 40
    property real windowWidth: 0
    property real windowHeight: 0

    readonly property string style: styles.key
    readonly property bool sparks: styles.sparks
    readonly property int w: Math.floor(windowWidth)
    readonly property int h: Math.floor(windowHeight)
    readonly property string family: lines ? StageViews.family(lines.lang, lines.texts) : ""
    readonly property string prevKey: style + "|" + sparks + "|" + stageClock.prev + "|" + stageClock.curAtMs + "|" + w + "|" + h
    readonly property string curKey: style + "|" + sparks + "|" + stageClock.cur + "|" + stageClock.brk + "|" + w + "|" + h

    anchors.fill: parent
    opacity: fade
    visible: fade > 0

    StageStyleMenu { id: styles }
    StageClock {
        id: stageClock
        objectName: "stageClock"
        lines: sungArea.lines
        hidden: sungArea.hidden
    }

    Loader {
        objectName: "prevLine"
        anchors.fill: parent
        property string key: sungArea.prevKey
        onKeyChanged: reload()
        Component.onCompleted: reload()
        function reload() {
            sourceComponent = undefined
            if (stageClock.prev >= 0) sourceComponent = prevLine
        }
    }
    Loader {
        objectName: "curLine"
        anchors.fill: parent
        property string key: sungArea.curKey
        onKeyChanged: reload()
        Component.onCompleted: reload()
        function reload() {
            sourceComponent = undefined
            sourceComponent = stageClock.cur < 0 || stageClock.brk ? interlude : curLine
        }
    }

    Component {
        id: prevLine
        StageLineView {
            clock: stageClock  // qmllint disable unqualified
            index: stageClock.prev  // qmllint disable unqualified
            lineOpacity: stageClock.prevOpacity  // qmllint disable unqualified
            style: sungArea.style  // qmllint disable unqualified
            sparks: sungArea.sparks  // qmllint disable unqualified
            glow: sungArea.glow  // qmllint disable unqualified
            size: sungArea.size  // qmllint disable unqualified
            family: sungArea.family  // qmllint disable unqualified
        }
    }
    Component {
        id: curLine
        StageLineView {
            clock: stageClock  // qmllint disable unqualified
            index: stageClock.cur  // qmllint disable unqualified
            lineOpacity: 1
            style: sungArea.style  // qmllint disable unqualified
            sparks: sungArea.sparks  // qmllint disable unqualified
            glow: sungArea.glow  // qmllint disable unqualified
            size: sungArea.size  // qmllint disable unqualified
            family: sungArea.family  // qmllint disable unqualified
        }
    }
    Component {
        id: interlude
        Interlude {
            posMs: stageClock.posMs  // qmllint disable unqualified
            fromMs: stageClock.cur < 0 ? 0 : stageClock.lineEndMs(stageClock.cur)  // qmllint disable unqualified
            toMs: stageClock.lineAtMs(stageClock.cur + 1)  // qmllint disable unqualified
        }
    }

    Column {
        objectName: "stageBottom"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 8
        Text {
            objectName: "translation"
            readonly property string line: sungArea.lines && stageClock.cur >= 0 ? sungArea.lines.translationAt(stageClock.cur) : ""
            visible: line !== ""
            width: parent.width
            text: line
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Kit.pal.darkTextAside
            font.pixelSize: Kit.type.subheading
            font.weight: 600
        }
        Text {
            objectName: "next"
            readonly property string line: sungArea.lines ? sungArea.lines.textAt(stageClock.cur + 1) : ""
            visible: line !== ""
            width: parent.width
            text: line
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Kit.pal.darkTextGhost
            font.pixelSize: Kit.type.bodyLarge
            font.family: sungArea.family
        }
    }
}
