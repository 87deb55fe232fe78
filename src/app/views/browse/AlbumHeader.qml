import QtQuick
import Vozo

// The album's hero: artwork, "Album", its name, the meta line whose artists
// open their pages, Play and Shuffle, and Save.
CollectionArtworkHero {
    id: hero
    required property AlbumView view
    eyebrow: Kit.T("Album", Kit.language)
    title: view.name
    image: view.image
    bottomPadding: 26

    LinkText {
        objectName: "meta"
        width: parent.width
        height: implicitHeight
        spans: hero.view.meta
        color: Kit.pal.muted
        hoverColor: Kit.pal.text
        font.pixelSize: Kit.type.body
        onActivated: index => hero.view.openLink(hero.view.meta[index])
    }
    CollectionHeroActions {
        PillButton {
            objectName: "play"
            glyph: "play"
            label: Kit.T("Play", Kit.language)
            leftPadding: 24
            rightPadding: 24
            onClicked: hero.view.buttons.play()
        }
        PillButton {
            objectName: "shuffle"
            glyph: "shuffle"
            label: Kit.T("Shuffle", Kit.language)
            fill: "headerGlass"
            textColor: Kit.pal.text
            leftPadding: 20
            rightPadding: 20
            onClicked: hero.view.buttons.shuffle()
        }
        PillButton {
            objectName: "save-album"
            visible: hero.view.canSave
            glyph: hero.view.saved ? "check" : "plus"
            label: hero.view.saved ? Kit.T("Saved", Kit.language) : Kit.TC("Save", "library", Kit.language)
            fill: "headerGlass"
            textColor: Kit.pal.text
            onClicked: hero.view.toggleSave()
        }
    }
}
