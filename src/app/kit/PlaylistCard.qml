import QtQuick
import Vozo.Kit

// A playlist's card: its song count and owner under the name; play, shuffle
// and open are told through the signals, unless the caller gives the card's
// actions itself.
CoverCardFull {
    id: root

    // A playlist record: id, name, imageUrl, owner, trackCount.
    required property var playlist
    // The card's own actions (play, shuffle, open, extraMenu), when given.
    property var coverActions: null

    signal play()
    signal shuffle()
    signal open()

    objectName: playlist.id
    title: playlist.name
    image: playlist.imageUrl
    subtitle: Kit.playlistLine(playlist)
    actions: coverActions ?? ({
        play: () => root.play(),
        shuffle: () => root.shuffle(),
        open: () => root.open()
    })
}
