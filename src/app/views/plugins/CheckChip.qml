import QtQuick
import Vozo.Kit

// A glyph and a short word in one colour: "Installed", "Built-in",
// "Signed In", "Sources".
Row {
    id: chip

    property string glyph: "check"
    property real glyphSize: 13
    property string text
    property color color: Kit.pal.successGreen
    property int weight: 500

    spacing: 4
    Icon {
        anchors.verticalCenter: parent.verticalCenter
        width: chip.glyphSize
        height: chip.glyphSize
        name: chip.glyph
        color: chip.color
    }
    Text {
        objectName: "chipText"
        anchors.verticalCenter: parent.verticalCenter
        text: chip.text
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.small
        font.weight: chip.weight
        color: chip.color
        maximumLineCount: 1
    }
}
