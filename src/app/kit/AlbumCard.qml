import QtQuick
import Vozo.Kit

// One album card: the cover card of an album record (id, name, image,
// subtitle, actions) whose play, shuffle and open are reported; a record
// without actions gives a card without them.
CoverCardFull {
    id: card
    required property var album
    signal playAsked(string id, bool shuffle)
    signal openAsked(string id)

    objectName: "album-" + (album.id || "")
    title: album.name || ""
    image: album.image || ""
    subtitle: album.subtitle || ""
    actions: album.actions ? {
        play: () => card.playAsked(card.album.id, false),
        shuffle: () => card.playAsked(card.album.id, true),
        open: () => card.openAsked(card.album.id)
    } : ({})
}
