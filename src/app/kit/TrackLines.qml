import QtQuick
import Vozo.Kit

// A song's name over its artists, as song rows and cards show them; a song
// without artists keeps its name alone.
Column {
    id: root
    property string name
    property string artists
    property bool current: false
    property int nameSize: Kit.type.bodyLarge
    property int artistSize: Kit.type.small
    spacing: 3
    Text {
        objectName: "title"
        width: parent.width
        text: root.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: root.nameSize
        font.weight: root.current ? 600 : 500
        color: Kit.pal.text
    }
    Text {
        objectName: "artists"
        visible: text !== ""
        width: parent.width
        text: root.artists
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: root.artistSize
        color: Kit.pal.muted
    }
}
