import QtQuick
import Vozo.Kit

// A section heading of a detail dialog's right column.
Text {
    textFormat: Text.PlainText
    font.pixelSize: Kit.type.small
    font.weight: 500
    color: Kit.pal.muted
}
