pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// An album of the artist drawer: cover, name and year; a click drills in.
T.AbstractButton {
    id: card

    required property int index
    required property var modelData
    readonly property string albumId: modelData.id

    objectName: "peek-album-" + albumId
    padding: 6
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: modelData.name
    Accessible.role: Accessible.Button
    implicitHeight: topPadding + bottomPadding + implicitContentHeight

    background: Rectangle {
        radius: 14
        color: card.hovered ? Kit.pal.hover : "transparent"
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    contentItem: Column {
        spacing: 6
        Item {
            width: parent.width
            height: width
            ArtImage {
                anchors.fill: parent
                fill: ArtImage.Gradient
                fillColor: Kit.pal.hover
                source: card.modelData.image
                title: card.modelData.name
                px: 240
                radius: 12
            }
        }
        Text {
            objectName: "name"
            width: parent.width
            text: card.modelData.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Kit.type.small
            font.weight: 500
            color: Kit.pal.text
        }
        Text {
            objectName: "subtitle"
            visible: text !== ""
            width: parent.width
            text: card.modelData.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Kit.type.caption
            color: Kit.pal.muted
        }
    }
}
