import QtQuick
import Vozo.Kit

// The hint line of an empty list, centred in its column.
Text {
    objectName: "empty"
    topPadding: 40
    bottomPadding: 40
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font.pixelSize: Kit.type.body
    color: Kit.pal.muted
}
