pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// An album in the drawer: cover, name, its artists, year and count, the
// capsules with Save, then its songs.
Item {
    id: root
    objectName: "peekAlbum"

    required property PeekBody body

    Column {
        id: top
        width: parent.width

        Item {
            objectName: "peekHeader"
            x: 20
            width: parent.width - 40
            height: 6 + Math.max(84, info.height) + 16
            Item {
                y: 6 + (parent.height - 22 - height) / 2
                width: 84
                height: 84
                ArtImage {
                    anchors.fill: parent
                    fill: ArtImage.Gradient
                    fillColor: Kit.pal.hover
                    source: root.body.image
                    title: root.body.name
                    px: 160
                    radius: 14
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: "transparent"
                    border.width: 1
                    border.color: Kit.pal.coverRim
                }
            }
            Column {
                id: info
                x: 84 + 16
                y: 6 + (parent.height - 22 - height) / 2
                width: parent.width - 84 - 16
                spacing: 3
                Text {
                    objectName: "peekName"
                    width: parent.width
                    text: root.body.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Kit.type.sectionLarge
                    font.weight: 700
                    color: Kit.pal.text
                }
                Text {
                    objectName: "peekMeta"
                    visible: text !== ""
                    width: parent.width
                    text: root.body.meta
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Kit.type.small
                    color: Kit.pal.muted
                }
                PeekActionCapsules {
                    width: parent.width
                    body: root.body
                    PeekCapsule {
                        objectName: "peek-save-album"
                        visible: root.body.canSave
                        alwaysPress: true
                        glyph: root.body.saved ? "check" : "plus"
                        label: root.body.saved ? Kit.T("Saved", Kit.language) : Kit.TC("Save", "library", Kit.language)
                        onClicked: root.body.toggleSave()
                    }
                }
            }
        }
        Item {
            x: 20
            width: parent.width - 40
            height: 1 + 8
            // Its own room above the dashes is the header's padding here.
            DashedDivider {
                y: -8
                colour: "line"
            }
        }
    }

    Item {
        y: top.height
        width: parent.width
        height: parent.height - top.height
        PeekTrackList {
            visible: root.body.trackCount > 0
            anchors.fill: parent
            body: root.body
        }
        EmptyHint {
            objectName: "peekSongsEmpty"
            visible: root.body.trackCount === 0
            width: parent.width
            text: Kit.T("Nothing here yet", Kit.language)
        }
    }
}
