import QtQuick
import Vozo

// The playlist's hero: cover, eyebrow, name, meta line, description and
// actions.
Item {
    id: hero
    required property PlaylistView view
    readonly property string collectionFill: "headerGlass"
    implicitHeight: Math.max(186, info.implicitHeight) + 26

    Rectangle {
        objectName: "heroCover"
        width: 186
        height: 186
        radius: 14
        y: hero.implicitHeight - 26 - height
        color: Kit.pal.chip
        clip: true
        Image {
            anchors.fill: parent
            visible: hero.view.image !== ""
            source: hero.view.image === "" ? "" : "image://art/" + encodeURIComponent(hero.view.image)
            sourceSize.width: 600
            sourceSize.height: 600
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
        }
    }
    Column {
        id: info
        x: 186 + 28
        y: hero.implicitHeight - 26 - implicitHeight
        width: Math.max(0, hero.width - x)
        spacing: 6
        Text {
            text: Kit.T("Playlist", Kit.language)
            font.pixelSize: Kit.type.small
            font.weight: 600
            color: Kit.pal.muted
        }
        Text {
            objectName: "heroTitle"
            width: parent.width
            text: hero.view.name
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.title
            font.weight: 700
            font.letterSpacing: -0.5
            lineHeight: 1.2
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: Kit.pal.text
        }
        Text {
            objectName: "meta"
            width: parent.width
            text: hero.view.meta
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.body
            elide: Text.ElideRight
            color: Kit.pal.muted
        }
        Text {
            objectName: "description"
            visible: text !== ""
            topPadding: 2
            width: parent.width
            text: hero.view.description
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            lineHeight: 1.45
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: Kit.pal.muted
        }
        Row {
            objectName: "actions"
            topPadding: 10
            spacing: 10
            PlayButtons {
                buttons: hero.view.buttons
                secondary: hero.collectionFill
            }
            PillButton {
                objectName: "save-playlist"
                visible: hero.view.canSave
                glyph: hero.view.saved ? "check" : "plus"
                label: hero.view.saved ? Kit.T("Saved", Kit.language) : Kit.TC("Save", "library", Kit.language)
                fill: hero.collectionFill
                textColor: Kit.pal.text
                onClicked: hero.view.toggleSave()
            }
            IconButton {
                objectName: "playlist-more"
                visible: hero.view.canEdit
                anchors.verticalCenter: parent.verticalCenter
                glyph: "more-horizontal"
                size: 18
                color: Kit.pal.muted
                Accessible.name: Kit.T("More", Kit.language)
                onClicked: playlistMenu.popup(this, 0, height)
                CoverMenu {
                    id: playlistMenu
                    objectName: "playlistMenu"
                    filler: menu => {
                        for (const item of hero.view.menu) {
                            if (item.text === undefined || item.text === "")
                                menu.addSeparator()
                            else
                                menu.addEntry(item.text, () => hero.view.pickMenu(item.act))
                        }
                    }
                }
            }
        }
    }
}
