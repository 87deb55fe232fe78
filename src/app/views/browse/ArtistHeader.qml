import QtQuick
import Vozo

// The artist's header: the round picture, "Artist", the name, the counts,
// Play and Shuffle when there are songs and Follow; then the title of the
// view shown, with the Songs | Albums switch when there are both.
Column {
    id: header
    required property ArtistView view

    Row {
        objectName: "artistHero"
        width: parent.width
        spacing: 28
        bottomPadding: 8

        Item {
            width: 212
            height: 212
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            BoxShadow {
                anchors.fill: parent
                offsetY: 18
                blur: 30
                reach: 30
                corner: 106
                color: Kit.pal.cardShade
            }
            // The disc the shadow falls from, under the picture's antialiased edge.
            Rectangle {
                anchors.fill: parent
                radius: 106
                color: "black"
            }
            CoverFillFallback {
                objectName: "artistImage"
                source: header.view.image
                px: 600
                radius: 106
                // Without a picture, the gradient an empty title picks.
                fill: ArtImage.AlwaysGradient
            }
        }
        Column {
            id: text
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            width: Math.max(0, parent.width - 212 - 28)
            spacing: 8
            Text {
                text: Kit.T("Artist", Kit.language)
                font.pixelSize: Kit.type.small
                font.weight: 600
                color: Kit.pal.accent
            }
            Text {
                objectName: "artistName"
                width: parent.width
                text: header.view.name
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.hero
                font.weight: 800
                font.letterSpacing: -0.6
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.2
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: Kit.pal.text
            }
            Text {
                objectName: "counts"
                width: parent.width
                text: header.view.counts
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.body
                color: Kit.pal.muted
                elide: Text.ElideRight
            }
            Row {
                objectName: "actions"
                topPadding: 10
                spacing: 10
                PillButton {
                    objectName: "play"
                    visible: header.view.hasTracks
                    glyph: "play"
                    label: Kit.T("Play", Kit.language)
                    leftPadding: 24
                    rightPadding: 24
                    onClicked: header.view.buttons.play()
                }
                PillButton {
                    objectName: "shuffle"
                    visible: header.view.hasTracks
                    glyph: "shuffle"
                    label: Kit.T("Shuffle", Kit.language)
                    fill: "subtle"
                    textColor: Kit.pal.text
                    leftPadding: 20
                    rightPadding: 20
                    onClicked: header.view.buttons.shuffle()
                }
                PillButton {
                    objectName: "follow-artist"
                    visible: header.view.canFollow
                    glyph: header.view.followed ? "check" : "plus"
                    label: header.view.followed ? Kit.T("Following", Kit.language) : Kit.T("Follow", Kit.language)
                    fill: "subtle"
                    textColor: Kit.pal.text
                    onClicked: header.view.toggleFollow()
                }
            }
        }
    }
    Item {
        objectName: "titleRow"
        width: parent.width
        height: Math.max(title.implicitHeight, switcher.visible ? switcher.implicitHeight : 0) + 34 + 14
        Section {
            id: title
            objectName: "viewTitle"
            y: 34 + (parent.height - 48 - implicitHeight) / 2
            text: header.view.albumsView ? Kit.T("Albums", Kit.language) : Kit.T("Songs", Kit.language)
        }
        Segmented {
            id: switcher
            objectName: "artistTabs"
            visible: header.view.hasTracks && header.view.hasAlbums
            anchors.right: parent.right
            y: 34 + (parent.height - 48 - implicitHeight) / 2
            labels: [Kit.T("Songs", Kit.language), Kit.T("Albums", Kit.language)]
            value: header.view.tab
            onActivated: chosen => header.view.tab = chosen
        }
    }
}
