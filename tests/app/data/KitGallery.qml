import QtQuick
import QtQuick.Controls
import Vozo

// Every piece of the kit in its main states, for a person to look over in
// both appearances.
ThemeRoot {
    id: gallery
    objectName: "gallery"
    width: 760
    height: 560

    Column {
        x: 24
        y: 20
        spacing: 16

        Text {
            objectName: "title"
            text: Kit.greeting(new Date(2026, 2, 1, 9, 30)) + "  ·  " + Kit.clock(3725)
            font.pixelSize: 22
            font.weight: 700
            color: Kit.pal.text
        }

        Row {
            spacing: 4
            IconButton { glyph: "heart"; size: 18; label: "Like"; color: Kit.colour("#e5484d/#ff4d6d", Kit.dark) }
            IconButton { glyph: "skip-back"; size: 18; label: "Previous" }
            PlayButton { size: 22; playing: false }
            PlayButton { size: 22; playing: true }
            IconButton { glyph: "skip-forward"; size: 18; label: "Next" }
            IconButton { glyph: "shuffle"; size: 18; label: "Shuffle" }
            IconButton { glyph: "outline/repeat"; size: 18; label: "Repeat"; color: Kit.pal.muted }
            IconButton { glyph: "volume-2"; size: 18; label: "Volume" }
            IconButton { glyph: "more-horizontal"; size: 18; label: "More" }
        }

        Row {
            spacing: 10
            PillButton { objectName: "playPill"; glyph: "play"; label: "Play"; fill: "button"; textColor: Kit.pal.onButton }
            PillButton { glyph: "shuffle"; label: "Shuffle"; fill: "accent"; textColor: Kit.pal.onAccent }
            PillButton { glyph: "plus"; label: "Add to Library"; fill: "subtle"; textColor: Kit.pal.text }
            PillButton { label: "Follow"; fill: "subtle"; textColor: Kit.pal.text }
        }

        Segmented {
            objectName: "tabs"
            labels: ["Songs", "Albums", "Playlists", "Artists"]
            value: 1
        }

        Grid {
            columns: 16
            spacing: 14
            Repeater {
                model: ["search", "calendar", "disc", "playlist", "star", "chart-bar", "folder", "music-2",
                    "user", "podcast", "radio-tower", "compass", "bookmark", "store", "clock", "settings",
                    "globe", "terminal", "puzzle", "database", "flask", "laptop", "sun", "moon"]
                delegate: Icon {
                    required property string modelData
                    width: 22
                    height: 22
                    name: modelData
                    color: Kit.pal.text
                }
            }
        }

        Rectangle {
            objectName: "card"
            width: 712
            height: 120
            radius: 14
            color: Kit.pal.sidebar
            border.color: Kit.pal.line

            Column {
                x: 16
                y: 12
                spacing: 4
                TextField {
                    objectName: "field"
                    width: 320
                    text: "Selected text in a stock field"
                    Component.onCompleted: selectAll()
                }
                PageFoot { width: 680; more: true; err: "Could not load more songs: the source gave no answer" }
            }
        }
    }
}
