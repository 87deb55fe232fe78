pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Vozo

// The cover in its simplest form until the swipeable cover lands: the
// artwork filling a square with the morph's corner radius, the tint beneath.
Rectangle {
    id: root

    required property NpViewState art
    property real resting: 16

    radius: NpViews.radius(resting, width, App.npT, App.npStill, App.npFrom)
    color: art.tint

    Image {
        id: picture
        anchors.fill: parent
        visible: false
        source: root.art.address.length > 0 ? "image://art/" + encodeURIComponent(root.art.address) : ""
        sourceSize: Qt.size(600, 600)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        visible: false
        radius: root.radius
    }
    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: shape
        visible: picture.status === Image.Ready
    }
}
