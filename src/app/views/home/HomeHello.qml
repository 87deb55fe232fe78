import QtQuick
import Vozo

// The greeting: today's date over "Good evening, Ada".
Column {
    property string dateLine
    property string hello

    objectName: "homeHello"
    width: parent ? parent.width : 0
    spacing: 4
    bottomPadding: 18

    Text {
        text: parent.dateLine
        font.pixelSize: Kit.type.small
        font.weight: 600
        font.letterSpacing: 0.4
        color: Kit.pal.muted
    }
    Text {
        objectName: "helloTitle"
        width: parent.width
        text: parent.hello
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Kit.type.hero
        font.weight: 700
        font.letterSpacing: -0.6
        color: Kit.pal.text
    }
}
