import QtQuick
import Vozo.Kit

// One line of a plug-in dialog: plain text that wraps across the panel.
Text {
    width: parent ? parent.width : 0
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: Kit.type.body
    lineHeight: 1.45
    color: Kit.pal.muted
    visible: text !== ""
}
