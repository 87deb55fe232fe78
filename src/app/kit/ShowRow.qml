import QtQuick
import Vozo.Kit

// One show in a list: its artwork, name, the publisher and episode count,
// and one line of its description. A click asks to open it.
Rectangle {
    id: row
    property string showId
    property string name
    property string image
    property string meta
    property string description
    // The artwork cache; none for the application's.
    property QtObject cache
    signal clicked()

    objectName: "show-" + showId
    implicitHeight: Math.max(64, texts.implicitHeight) + 20
    radius: 10
    color: hover.hovered ? Kit.pal.hover : "transparent"
    Accessible.name: name
    Accessible.role: Accessible.Button
    activeFocusOnTab: true
    Keys.onReturnPressed: row.clicked()
    Keys.onSpacePressed: row.clicked()

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.clicked() }

    Item {
        id: art
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        height: 64
        CoverFillFallback {
            cache: row.cache
            source: row.image
            title: row.name
            px: 160
            radius: 8
        }
    }
    Column {
        id: texts
        x: art.x + art.width + 14
        width: Math.max(0, row.width - x - 12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "showName"
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Kit.type.bodyLarge
            font.weight: 600
            color: Kit.pal.text
        }
        Text {
            objectName: "showMeta"
            width: parent.width
            text: row.meta
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pointSize: Kit.type.label * 0.75  // fractional pixels: pixel sizes are whole
            color: Kit.pal.muted
        }
        Text {
            visible: row.description !== ""
            width: parent.width
            text: row.description
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: Kit.type.label * 0.75  // fractional pixels: pixel sizes are whole
            color: Kit.pal.muted
        }
    }
}
