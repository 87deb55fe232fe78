import QtQuick
import Vozo

// Each literal the looks check must find, beside what it must let through.
Column {
    id: root
    property color tint: "red"

    // Found: a literal size, white and ink by channels, hex in both spellings.
    Text { font.pixelSize: 13 }
    Rectangle { color: Qt.rgba(1, 1, 1, 0.4) }
    Rectangle { color: Qt.rgba(10 / 255, 10 / 255, 14 / 255, 36 / 255); border.color: "#1d1d1f" }
    Rectangle { color: "#59000000" }
    Text { color: root.tint; property string fill: "#ffffff/#ffffff" }

    // Let through: the scale and the palette, sizes computed from them,
    // colours computed from data, and image sizes that look like colours.
    Text { font.pixelSize: Kit.type.body; font.pointSize: Kit.type.label * 0.75 }
    Text { font.pixelSize: Math.round(Kit.type.body * 1.5) }
    Rectangle { color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.5) }
    Rectangle { color: Qt.rgba(1, 1, 1, root.opacity) }
    Image { source: "image://art/cover#240" }
    Rectangle { color: Kit.pal.glass; border.color: "white" }
}
