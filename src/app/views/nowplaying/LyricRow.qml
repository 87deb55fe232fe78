pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// One line of a timed-lines view: full size and opaque while current, else
// smaller and faded (lighter under the pointer, almost gone in a quiet part);
// the current line's words fill as they are sung; a click seeks to the line.
Item {
    id: row

    required property int index
    required property string text
    required property string translation
    required property bool words
    required property LyricLines lines
    required property TimedFollow follow
    property int currentIndex: -1
    property bool quiet: false
    property real size: 30
    property int weight: 800
    property real lineHeight: 1.25

    readonly property bool current: currentIndex === index
    readonly property bool hovered: pointer.containsMouse

    objectName: "lyricRow" + index
    height: body.height + 20
    scale: grow.value
    transformOrigin: Item.Left

    Accessible.role: Accessible.Button
    Accessible.name: text

    MotionValue {
        id: grow
        spring: 600
        bounce: 0.1
        target: row.current ? 1 : 0.94
    }
    MotionValue {
        id: fade
        objectName: "fade"
        duration: 380
        nonMotion: true
        target: (row.current ? 1 : row.hovered ? 0.55 : 0.28) * (row.quiet ? 0.06 : 1)
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: row.hovered ? Kit.pal.darkHover : "transparent"
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.lines.seekTo(row.index)
    }

    Column {
        id: body
        objectName: "lineBody"
        x: 12
        y: 10
        width: row.width - 24
        spacing: 6
        opacity: fade.value

        LyricText {
            objectName: "lineText"
            width: parent.width
            height: implicitHeight
            text: row.text
            lines: row.lines
            line: row.index
            fill: row.current && row.words
            playing: App.ps.playing
            player: App.ps
            quiet: row.quiet
            size: row.size
            weight: row.weight
            lineHeight: row.lineHeight
            lang: row.lines.lang
        }
        Text {
            objectName: "translation"
            visible: row.translation.length > 0
            width: parent.width
            text: row.translation
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Kit.pal.darkText
            font.pixelSize: Kit.type.subtitle
            font.weight: 600
            // Qt 6.4's qmllint does not know the application font.
            font.family: row.lines.lang === "ja" ? "Noto Sans CJK JP" : Qt.application.font.family  // qmllint disable
        }
    }

    Component.onCompleted: follow.enter(index, row)
    Component.onDestruction: follow.leave(index, row)
}
