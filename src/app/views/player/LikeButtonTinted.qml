import QtQuick
import Vozo

// Stands in for the library's like button until it lands: the outline
// heart of the track, in the given colour; it takes no clicks yet.
Item {
    id: root

    property real size: 14.5
    property color color: "white"
    property color tint: Kit.pal.likeRedBright
    // The track is liked in its library.
    property bool liked: false

    implicitWidth: 30
    implicitHeight: 30
    Accessible.name: Kit.T("Like")
    Icon {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        name: root.liked ? "heart" : "outline/heart"
        color: root.liked ? root.tint : root.color
    }
}
