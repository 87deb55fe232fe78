import QtQuick
import Vozo.Kit

// A card that only plays and opens (shows, stations, links).
CoverCardFull {
    id: root

    property var play
    property var open

    actions: ({ play: root.play, open: root.open })
}
