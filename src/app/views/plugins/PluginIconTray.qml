pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// A source's icon tile: its icon, fetched at three times the shown size,
// fading in over the letter tile, which stays when there is no icon or the
// icon cannot be had.
Rectangle {
    id: tray

    required property Library library
    property real size: 46
    readonly property string address: App.pluginPage.iconAddress(library)

    width: size
    height: size
    radius: 12
    color: Kit.pal.pluginIconBack
    clip: true

    Monogram {
        objectName: "monogram"
        anchors.fill: parent
        radius: tray.radius
        size: tray.size
        name: tray.library.name
        sourceId: tray.library.id
        visible: !icon.loaded || icon.reveal < 1
    }
    ArtImage {
        id: icon
        objectName: "icon"
        anchors.fill: parent
        visible: tray.address !== ""
        source: tray.address
        px: Math.floor(3 * tray.size)
        radius: tray.radius
        fillColor: "transparent"
        fillOpacity: 0
    }
}
