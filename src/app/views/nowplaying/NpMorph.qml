pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// A box that flies from the player bar's cover to its own place while the
// view opens in morph mode: moved, and scaled about its top left corner.
Item {
    id: root

    readonly property var pose: {
        App.nowPlaying.t; App.nowPlaying.still; x; y; width; height
        const at = parent ? parent.mapToItem(null, x, y) : Qt.point(x, y)
        const from = NpViews.fromRect(App.nowPlaying.from, root.Window.width, root.Window.height)
        return NpViews.morph(Qt.rect(at.x, at.y, width, height), from, App.nowPlaying.t, App.nowPlaying.still)
    }
    transform: [
        Scale { xScale: root.pose.scale; yScale: root.pose.scale },
        Translate { x: root.pose.dx; y: root.pose.dy }
    ]
}
