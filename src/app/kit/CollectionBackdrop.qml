import QtQuick
import Vozo.Kit

// The tinted layer behind a whole collection page: the artwork's blurred
// backdrop, or the title's gradient, under a wash of the page colour. The
// pointer passes through it.
Item {
    id: root

    property string title
    property string image
    // The artwork cache; none for the application's.
    property QtObject cache

    objectName: "collection-backdrop"
    anchors.fill: parent
    clip: true

    ArtImage {
        objectName: "tint"
        anchors.fill: parent
        cache: root.cache
        source: root.image
        px: 600
        backdrop: true
        title: root.title
        fill: ArtImage.AlwaysGradient
        fillOpacity: root.image === "" ? 0.34 : 0.3
        fillFades: true
    }

    Rectangle {
        objectName: "wash"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: Kit.stopAt("collectionFade", 0); color: Kit.stopColour("collectionFade", 0, Kit.dark) }
            GradientStop { position: Kit.stopAt("collectionFade", 1); color: Kit.stopColour("collectionFade", 1, Kit.dark) }
            GradientStop { position: Kit.stopAt("collectionFade", 2); color: Kit.stopColour("collectionFade", 2, Kit.dark) }
        }
    }
}
