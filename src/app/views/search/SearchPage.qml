import QtQuick
import Vozo

// The search page: one search of the current library in one kind, with
// tabs for the kinds the source can search. Songs are a song list; other
// kinds a grid of cards. Pages follow as the user scrolls.
Item {
    id: page
    objectName: "searchPage"
    implicitHeight: results.kind === "tracks" || !body.item ? Window.height : Math.max(Window.height, (body.item as Item).implicitHeight)

    SearchResults { id: results }

    readonly property var pad: Kit.trackListPadding(false, Window.width > 0 ? Window.width : width, 52, 84)

    // Every component below is loaded (by a Loader here, the song list's
    // header and footer, or the skeleton's Loader), and Qt 6.4 refuses those
    // a bound component: they read the page's ids unbound.
    // qmllint disable unqualified
    Component {
        id: headerComp
        Column {
            width: parent ? parent.width : 0
            spacing: 6
            Text {
                objectName: "searchOverline"
                text: results.overline
                font.pixelSize: Kit.type.body
                font.weight: 600
                color: Kit.pal.muted
            }
            Text {
                objectName: "searchTitle"
                width: parent.width
                text: results.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Kit.type.banner
                font.weight: 700
                color: Kit.pal.text
            }
            Item {
                width: parent.width
                height: results.kinds.length > 1 ? kinds.implicitHeight + 18 + 8 : 8
                Segmented {
                    id: kinds
                    objectName: "searchKinds"
                    y: 8
                    visible: results.kinds.length > 1
                    // Qt 6.4's qmllint tells a string list from a list of strings.
                    labels: results.kinds  // qmllint disable
                    // The line's own disable above ended the block's.
                    // qmllint disable unqualified
                    value: results.kindIndex
                    onActivated: i => results.chooseKind(i)
                }
            }
        }
    }

    Component {
        id: footComp
        Column {
            width: parent ? parent.width : 0
            PageFoot {
                width: parent.width
                loading: results.loading
                more: results.more
                err: results.err
                onLoadMore: results.loadMore()
            }
            Text {
                objectName: "searchEmpty"
                visible: results.empty
                width: parent.width
                topPadding: 40
                bottomPadding: 40
                horizontalAlignment: Text.AlignHCenter
                text: Kit.T("Nothing found", Kit.language)
                font.pixelSize: Kit.type.body
                color: Kit.pal.muted
            }
        }
    }

    Loader {
        id: body
        objectName: "searchBody"
        anchors.fill: parent
        active: results.exists
        sourceComponent: results.kind === "tracks" ? (results.firstLoading ? songsSkeleton : songs) : cardsBody
    }

    Component {
        id: songsSkeleton
        TrackSkeleton { header: headerComp }
    }

    Component {
        id: songs
        TrackList {
            id: songList
            objectName: "searchSongs"
            tracks: results.tracks
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { songList.live = false }
            }
            header: Item {
                width: ListView.view ? ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin : 0
                height: head.implicitHeight + 8
                Loader { id: head; x: 12; width: parent.width - 24; sourceComponent: headerComp }
            }
            footer: Item {
                width: ListView.view ? ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin : 0
                height: footLoader.implicitHeight
                Loader { id: footLoader; width: parent.width; sourceComponent: footComp }
            }
        }
    }

    // Albums, artists, playlists and podcasts: five equal columns of cover
    // cards under the header.
    Component {
        id: cardsBody
        Item {
          implicitHeight: grid.y + grid.implicitHeight
          Column {
            id: grid
            objectName: "searchCards"
            x: page.pad.left + 12
            y: 64
            width: page.width - page.pad.left - page.pad.right - 24
            spacing: 0
            Loader { width: parent.width; sourceComponent: headerComp }
            Grid {
                id: cells
                // Shows are a list of rows; every other kind, cards five across.
                readonly property bool rows: results.kind === "shows"
                columns: rows ? 1 : 5
                columnSpacing: 20
                rowSpacing: rows ? 0 : 24
                width: parent.width
                readonly property real cell: rows ? width : (width - 4 * 20) / 5
                Repeater {
                    model: results.firstLoading ? 5 : results.cards
                    delegate: Loader {
                        required property int index
                        required property var modelData
                        width: cells.cell
                        sourceComponent: results.firstLoading ? boneCard : (results.kind === "artists" ? artistCard : (results.kind === "albums" ? albumCard : (results.kind === "shows" ? showRow : plainCard)))
                        property var card: results.firstLoading ? ({}) : modelData
                    }
                }
            }
            Loader { width: parent.width; sourceComponent: footComp }
            Item { width: 1; height: 116 }
          }
        }
    }
    Component {
        id: artistCard
        ArtistCard {
            width: parent ? parent.width : 0
            // Read off an item whose own type qmllint cannot see.
            artistId: parent ? parent.card.id : ""  // qmllint disable
            // Read off an item whose own type qmllint cannot see.
            name: parent ? parent.card.name : ""  // qmllint disable
            // Read off an item whose own type qmllint cannot see.
            cover: parent ? parent.card.cover : ""  // qmllint disable
            // The line's own disable above ended the block's.
            // qmllint disable unqualified
            onClicked: results.openCard(artistId)
        }
    }
    Component {
        id: albumCard
        AlbumCard {
            width: parent ? parent.width : 0
            // Read off an item whose own type qmllint cannot see.
            album: parent ? parent.card : ({})  // qmllint disable
            // The line's own disable above ended the block's.
            // qmllint disable unqualified
            onPlayAsked: (id, shuffle) => App.libraryPages.playAlbumCard(id, shuffle)
            onOpenAsked: id => results.openCard(id)
        }
    }
    Component {
        id: plainCard
        CoverCard {
            // Read off an item whose own type qmllint cannot see.
            readonly property var card: parent ? parent.card : ({})  // qmllint disable
            // The line's own disable above ended the block's.
            // qmllint disable unqualified
            width: parent ? parent.width : 0
            objectName: "card-" + (card.id || "")
            title: card.name || ""
            image: card.cover || ""
            subtitle: card.sub || ""
            open: () => results.openCard(card.id)
        }
    }
    Component {
        id: showRow
        ShowRow {
            // Read off an item whose own type qmllint cannot see.
            readonly property var card: parent ? parent.card : ({})  // qmllint disable
            // The line's own disable above ended the block's.
            // qmllint disable unqualified
            width: parent ? parent.width : 0
            showId: card.id || ""
            name: card.name || ""
            image: card.cover || ""
            meta: card.meta || ""
            description: card.description || ""
            onClicked: results.openCard(card.id)
        }
    }
    Component {
        id: boneCard
        Column {
            width: parent ? parent.width : 0
            spacing: 8
            Bone { width: parent.width; height: parent.width; radius: 8 }
            BoneText { size: Kit.type.body; width: parent.width * 0.7 }
        }
    }
    // qmllint enable unqualified
}
