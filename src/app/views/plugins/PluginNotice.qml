import QtQuick
import Vozo.Kit

// A hint line behind an accent dot.
Row {
    id: line

    property string text

    topPadding: 2
    spacing: 6
    Rectangle {
        y: 5
        width: 6
        height: 6
        radius: 3
        color: Kit.pal.accent
    }
    Text {
        objectName: "noticeText"
        width: line.width - 12
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.small
        lineHeight: 1.4
        color: Kit.pal.text
    }
}
