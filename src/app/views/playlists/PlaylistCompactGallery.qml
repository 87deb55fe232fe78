pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// One or two playlists as large cover cards side by side.
Row {
    id: gallery

    // "mine" or "saved".
    property string key
    // Items of pl (a playlist record), play, shuffle, open, extraMenu.
    property var items: []
    readonly property real cardWidth: CarouselSizes.compactWidth(Window.width, Window.height, items.length)

    objectName: "compact-" + key
    spacing: 32

    Repeater {
        model: gallery.items

        Item {
            id: box
            required property var modelData
            objectName: "box-" + modelData.pl.id
            width: gallery.cardWidth
            height: card.height

            CoverCardFull {
                id: card
                objectName: box.modelData.pl.id
                width: box.width
                title: box.modelData.pl.name
                image: box.modelData.pl.imageUrl
                subtitle: Kit.playlistLine(box.modelData.pl)
                actions: ({
                    play: box.modelData.play,
                    shuffle: box.modelData.shuffle,
                    open: box.modelData.open,
                    extraMenu: box.modelData.extraMenu
                })
            }
        }
    }
}
