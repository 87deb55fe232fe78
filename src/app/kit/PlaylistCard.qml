import QtQuick
import Vozo

// A playlist's card in a library (the current one unless given): its song
// count and owner under the name; play, shuffle and open, unless the caller
// gives the card's actions itself.
CoverCardFull {
    id: root

    // A playlist record: id, name, imageUrl, owner, trackCount.
    required property var playlist
    property Library library: App.library
    // The card's own actions (play, shuffle, open, extraMenu), when given.
    property var coverActions: null

    objectName: playlist.id
    title: playlist.name
    image: playlist.imageUrl
    subtitle: App.playlistLine(playlist)
    actions: coverActions ?? ({
        play: () => App.playlistPlay(root.library, root.playlist.id),
        shuffle: () => App.playlistShuffle(root.library, root.playlist.id),
        open: () => App.playlistOpen(root.playlist.id)
    })
}
