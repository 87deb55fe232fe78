pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// A browse page's header: its picture in a circle beside the title and the
// description's lines; or those lines under the title; or the page
// heading; or nothing.
Item {
    id: root
    required property BrowseView view

    objectName: "browsePageHeader"
    implicitHeight: view.header === "picture" ? pictureRow.height + 34
                  : view.header === "lines" ? textBlock.implicitHeight + 18
                  : view.header === "heading" ? heading.implicitHeight
                  : 0

    component Lines: Column {
        id: linesBox
        property var lines: []
        Repeater {
            model: linesBox.lines
            Text {
                required property int index
                required property string modelData
                objectName: "line" + index
                width: linesBox.width
                topPadding: index === 0 ? 2 : 0
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.45
                font.pixelSize: Kit.type.body
                color: Kit.pal.muted
            }
        }
    }

    Item {
        id: pictureRow
        visible: root.view.header === "picture"
        width: root.width
        height: Math.max(212, side.implicitHeight)
        Rectangle {
            id: picture
            objectName: "headerPicture"
            y: pictureRow.height - 212
            width: 212
            height: 212
            radius: 106
            color: "transparent"
            // The shadow beneath: a soft disc a little lower.
            Rectangle {
                x: 10
                y: 18 + 10
                width: 192
                height: 192
                radius: 96
                color: Kit.pal.cardShade
                opacity: 0.5
            }
            ArtImage {
                anchors.fill: parent
                fill: ArtImage.Gradient
                fillColor: Kit.pal.hover
                source: root.view.image
                px: 600
                radius: 106
            }
        }
        Column {
            id: side
            x: 212 + 28
            anchors.bottom: parent.bottom
            width: pictureRow.width - x
            spacing: 8
            Text {
                visible: text !== ""
                width: parent.width
                text: root.view.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Kit.type.small
                font.weight: 600
                color: Kit.pal.accent
            }
            Text {
                objectName: "browseTitle"
                width: parent.width
                text: root.view.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.2
                font.pixelSize: Kit.type.hero
                font.weight: 800
                font.letterSpacing: -0.6
                color: Kit.pal.text
            }
            Lines {
                width: parent.width
                lines: root.view.lines
            }
        }
    }

    Column {
        id: textBlock
        visible: root.view.header === "lines"
        width: root.width
        spacing: 4
        Text {
            visible: text !== ""
            width: parent.width
            text: root.view.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Kit.type.small
            font.weight: 600
            font.letterSpacing: 0.4
            color: Kit.pal.muted
        }
        Text {
            width: parent.width
            text: root.view.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Kit.type.hero
            font.weight: 700
            font.letterSpacing: -0.6
            color: Kit.pal.text
        }
        Lines {
            width: parent.width
            lines: root.view.lines
        }
    }

    Heading {
        id: heading
        visible: root.view.header === "heading"
        width: root.width
        title: root.view.title
        small: root.view.subtitle
    }
}
