pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// One view of timed lines inside a Flickable: a column of rows keyed by line
// index (added or removed only when the number of lines changes), the follow
// scroll that keeps the current line at 30 % of the height, and the caller's
// extra content after the rows. The lyrics pane and the captions pane each
// give their own style.
Column {
    id: root
    objectName: "timedLines"

    required property Flickable view
    required property LyricLines lines
    // The current line's index, -1 before the first.
    property int current: -1
    property real size: 30
    property int weight: 800
    property real lineHeight: 1.25
    // A quiet part is on: the lines fade almost away.
    property bool quiet: false
    // Built after the rows when given.
    property Component extra: null
    readonly property TimedFollow follow: follower

    spacing: 6

    TimedFollow {
        id: follower
        objectName: "timedFollow"
        view: root.view
        index: root.current
        count: root.lines.count
        track: root.lines.key
    }

    Repeater {
        model: root.lines
        delegate: LyricRow {
            width: root.width
            lines: root.lines
            currentIndex: root.current
            quiet: root.quiet
            size: root.size
            weight: root.weight
            lineHeight: root.lineHeight
            follow: root.follow
        }
    }

    Loader {
        active: root.extra !== null
        sourceComponent: root.extra
        width: root.width
    }
}
