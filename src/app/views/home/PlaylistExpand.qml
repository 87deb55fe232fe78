pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// Up to ten playlists as one row of tall covers in which one card stands
// open, wide and square with its name and a play button; the others are
// narrow strips. Hovering or clicking a strip opens it. Drawn for the home
// feed's row kind 9. Where the cards need more than the row's width (many
// playlists in a narrow window) the row clips them.
Item {
    id: root

    property var rowData: parent ? parent.rowData : null  // qmllint disable
    // Stand-alone use (tests): the playlists, set directly.
    property var cards: rowData ? rowData.cards : []
    readonly property var shown: cards.slice(0, 10)
    property int openIndex: shown.length >= 3 ? 1 : 0
    readonly property var widths: Daily.expandWidths(Window.width, shown.length)

    objectName: "homePlaylistExpand"
    width: rowData ? rowData.width : implicitWidth
    implicitWidth: 900
    implicitHeight: shown.length > 0 ? widths.open + 24 : 0
    visible: shown.length > 0

    Item {
        x: 12
        width: parent.width - 24
        height: root.widths.open
        clip: true
        Row {
            spacing: 6
            Repeater {
                model: root.shown
                delegate: ExpandCard {
                    required property var modelData
                    required property int index
                    playlist: modelData
                    open: root.openIndex === index
                    strip: root.widths.strip
                    openWidth: root.widths.open
                    height: root.widths.open
                    onOpened: root.openIndex = index
                }
            }
        }
    }
}
