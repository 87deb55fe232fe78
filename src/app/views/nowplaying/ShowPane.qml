import QtQuick
import QtQuick.Controls
import Vozo

// The About pane of the episode playing: its description as the source
// sent it, or a line saying it has none.
Flickable {
    id: pane
    objectName: "showPane"
    clip: true
    contentWidth: width
    contentHeight: about.implicitHeight + 4 + 48
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Text {
        id: about
        objectName: "about"
        y: 4
        width: pane.width - 12
        text: Podcasts.about
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.lead
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.7
        color: Kit.pal.darkTextLabel
    }
}
