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
    // The artists as link pieces (LinkText's spans); with a link among
    // them they show in place of the plain names.
    property var links: []
    readonly property bool linked: links.some(s => s.link === true)
    signal linkActivated(var span)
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
        visible: text !== "" && !root.linked
        width: parent.width
        text: root.artists
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: root.artistSize
        color: Kit.pal.muted
    }
    LinkText {
        objectName: "artistLinks"
        visible: root.linked
        width: Math.min(parent.width, implicitWidth)
        height: implicitHeight
        spans: root.links
        color: Kit.pal.muted
        hoverColor: Kit.pal.text
        font.pixelSize: root.artistSize
        onActivated: index => root.linkActivated(root.links[index])
    }
}
