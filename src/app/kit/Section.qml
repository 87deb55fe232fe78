import QtQuick
import Vozo.Kit

// A section's title inside a page.
Text {
    textFormat: Text.PlainText
    font.pixelSize: Kit.type.section
    font.weight: 700
    font.letterSpacing: -0.3
    color: Kit.pal.text
    elide: Text.ElideRight
}
