import QtQuick
import Vozo.Kit

// A page's heading: an optional small line above a 30 px title.
Column {
    id: root
    property string title
    property string small
    spacing: 4
    bottomPadding: 18
    Text {
        objectName: "headingSmall"
        visible: root.small !== ""
        width: parent.width
        text: root.small
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.small
        font.weight: 600
        color: Kit.pal.muted
        elide: Text.ElideRight
    }
    Text {
        objectName: "headingTitle"
        width: parent.width
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.hero
        font.weight: 800
        font.letterSpacing: -0.6
        color: Kit.pal.text
        elide: Text.ElideRight
    }
}
