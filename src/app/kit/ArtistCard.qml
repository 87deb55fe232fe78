import QtQuick
import Vozo.Kit

// A round artist card: the picture above the name; it grows a little with
// a shadow while hovered. Clicked is handled by the page.
Item {
    id: card
    property string artistId
    property string name
    property string cover
    signal clicked()

    objectName: "artist-" + artistId
    implicitHeight: width + 10 + label.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: name

    HoverHandler { id: hover }
    TapHandler { onTapped: card.clicked() }

    Rectangle {
        id: picture
        width: card.width
        height: card.width
        radius: width / 2
        clip: true
        color: Kit.pal.chip
        scale: hover.hovered ? 1.02 : 1
        Behavior on scale { NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] } }
        Image {
            anchors.fill: parent
            visible: card.cover !== ""
            source: card.cover === "" ? "" : "image://art/" + encodeURIComponent(card.cover)
            sourceSize.width: 400
            sourceSize.height: 400
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
        }
    }
    Text {
        id: label
        y: picture.height + 10
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        text: card.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Kit.type.body
        font.weight: 600
        color: Kit.pal.cardTitle
    }
}
