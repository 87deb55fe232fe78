pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// Timed lines as a list that builds only the rows near its view, for
// thousands of lines (a long episode's captions): the same rows, follow
// scroll and style as TimedLines, with the caller's extra content as the
// list's footer. It is its own scroll view.
ListView {
    id: root
    objectName: "timedLines"

    required property LyricLines lines
    // The current line's index, -1 before the first.
    property int current: -1
    property real size: 30
    property int weight: 800
    property real lineHeight: 1.25
    property bool quiet: false
    // Space between the rows and the right edge.
    property real rightGap: 8
    // Built after the rows when given.
    property Component extra: null
    readonly property TimedFollow follow: follower

    spacing: 6
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // Rows a screen above and below are kept, so a glide passes built rows.
    cacheBuffer: Math.max(height, 400)
    model: root.lines
    footer: root.extra

    TimedFollow {
        id: follower
        objectName: "timedFollow"
        view: root
        index: root.current
        count: root.lines.count
        track: root.lines.key
    }

    delegate: LyricRow {
        width: root.width - root.rightGap
        lines: root.lines
        currentIndex: root.current
        quiet: root.quiet
        size: root.size
        weight: root.weight
        lineHeight: root.lineHeight
        follow: root.follow
    }
}
