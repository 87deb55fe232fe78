import QtQuick
import Vozo.Kit

// The hero of a playlist, album or show: its artwork (or the title's
// gradient), the eyebrow, a title of at most two lines, and the caller's
// meta line and actions below.
CollectionHero {
    id: root

    property string eyebrow
    property string title
    property string image
    // The artwork cache; none for the application's.
    property QtObject cache
    default property alias extra: extraColumn.data

    cover: CollectionHeroCover {
        CoverFillFallback {
            cache: root.cache
            source: root.image
            title: root.title
            px: 600
            radius: 14
        }
    }

    Text {
        objectName: "eyebrow"
        width: parent.width
        text: root.eyebrow
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.small
        font.weight: 600
        color: Kit.pal.muted
        elide: Text.ElideRight
    }
    Text {
        objectName: "heroTitle"
        width: parent.width
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.title
        font.weight: 700
        font.letterSpacing: -0.5
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.2
        color: Kit.pal.text
    }
    Column {
        id: extraColumn
        width: parent.width
        spacing: 6
    }
}
