pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// Behind the home header: the page scrolling beneath, blurred and fading out
// towards the bottom, under a wash of the page colour, so that the header
// stays readable over whatever scrolls under it.
Item {
    id: root
    objectName: "header-backdrop"

    // The page layer beneath the header.
    property Item page

    height: 96

    BackdropBlur {
        objectName: "headerBlur"
        anchors.fill: parent
        source: root.page
        // The page layer is clear between its rows: the main box's colour
        // lies under it.
        fill: Kit.pal.bg
        radius: 20
        mask: Gradient {
            GradientStop { position: 0.68; color: "black" }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        objectName: "headerWash"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Kit.stopColour("headerFade", 0, Kit.dark) }
            GradientStop { position: 0.66; color: Kit.stopColour("headerFade", 1, Kit.dark) }
            GradientStop { position: 1; color: Kit.stopColour("headerFade", 2, Kit.dark) }
        }
    }
}
