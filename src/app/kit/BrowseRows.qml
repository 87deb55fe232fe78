import QtQuick
import QtQuick.Controls

// A home feed or browse page as one list that scrolls the page itself: the
// caller's header, then the rows of its BrowseRowModel, each drawn by its
// kind, built only while in view. The list keeps the caller's offset (see
// KeptList). What a row asks for is told through the signals.
KeptList {
    id: list
    // The BrowseRowModel of the page.
    property var rows: null
    property Component headerContent
    // The floating header's room: 88 on the home page, 52 elsewhere.
    property real topInset: 52
    // Views of the home feed's own card kinds, by kind in decimal; a kind
    // without one is drawn by its plain stand-in.
    property var kindViews: ({})
    readonly property real winWidth: Window.width > 0 ? Window.width : 0
    readonly property real side: Math.max(12, winWidth * 22 / 200 - 12)
    readonly property real rowWidth: width - leftMargin - rightMargin

    signal seeAll(string page)
    signal openSection(int section)
    signal openAlbum(string id)
    signal playAlbum(string id, bool shuffle)
    signal openArtist(string id)
    signal playlistPlay(string id)
    signal playlistShuffle(string id)
    signal playlistOpen(string id)
    signal openLink(string page)
    signal playStation(var card)
    signal playShow(string id)
    signal openShow(string id)

    objectName: "browseRows"
    model: rows
    // Rows of the same kind are handed on as they scroll out and in.
    reuseItems: true
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    topMargin: topInset + 12
    bottomMargin: 116
    leftMargin: side
    rightMargin: side
    ScrollBar.vertical: ScrollBar {
        topPadding: list.topInset
        bottomPadding: 84
    }

    // The first item is the header; the list's own header stays unused so
    // that offsets count from it like from any row.
    // Qt 6.4's Loader refuses a bound component: each row reads the list
    // and its own row unbound.
    // qmllint disable unqualified
    delegate: Loader {
        id: row
        required property int index
        required property bool header
        required property int kind
        required property int section
        required property int from
        required property int to
        required property bool featureNext
        required property string title
        required property string more
        required property string emptyText
        required property var tracks
        required property var track
        required property var cards
        required property var leftSection
        required property var rightSection

        readonly property string own: list.kindViews[String(kind)] ?? ""
        objectName: header ? "browseHeader" : "browseRow" + index
        width: list.rowWidth
        sourceComponent: own !== "" ? kindView
                       : header ? headerBox
                       : kind === 0 ? feature
                       : kind === 1 ? divider
                       : kind === 2 ? sectionTitle
                       : kind === 3 ? songRow
                       : kind === 4 ? paired
                       : kind === 5 ? grid
                       : kind === 16 ? deck
                       : kind === 17 ? emptyBox
                       : cardRow

        // A card kind's own view reads its row as `rowData`.
        Component {
            id: kindView
            Loader {
                property var rowData: row
                source: row.own
            }
        }
        Component {
            id: headerBox
            Item {
                implicitHeight: headerLoader.implicitHeight
                Loader {
                    id: headerLoader
                    x: 12
                    width: row.width - 24
                    sourceComponent: list.headerContent
                }
            }
        }
        Component {
            id: feature
            Column {
                bottomPadding: row.featureNext ? 24 : 0
                BrowseTitle {
                    width: row.width
                    title: row.title
                    more: row.more
                    first: row.section === 0
                    home: true
                    onSeeAll: page => list.seeAll(page)
                    // As the daily card would: the section's own page, or
                    // the page that shows the whole section.
                    TapHandler {
                        onTapped: {
                            if (row.more !== "")
                                list.seeAll(row.more)
                            else
                                list.openSection(row.section)
                        }
                    }
                }
                HomeTrackGrid {
                    width: row.width
                    tracks: row.tracks
                }
            }
        }
        Component {
            id: divider
            Item {
                implicitHeight: 12 + 1 + 8
                DashedDivider {
                    x: 12
                    y: 12
                    width: row.width - 24
                    height: 1
                    colour: "line"
                }
            }
        }
        Component {
            id: sectionTitle
            BrowseTitle {
                title: row.title
                more: row.more
                first: row.section === 0
                home: list.rows !== null && list.rows.home
                onSeeAll: page => list.seeAll(page)
            }
        }
        Component {
            id: songRow
            TrackRow {
                index: row.from
                trackId: row.track.trackId
                name: row.track.name
                artists: row.track.artists
                album: row.track.album
                artistLinks: row.track.artistLinks
                albumLink: row.track.albumLink
                cover: row.track.cover
                duration: row.track.duration
                unavailable: row.track.unavailable
                current: row.track.current
                liked: row.track.liked
                canLike: row.track.canLike
                likeSignedOut: row.track.likeSignedOut
                rows: row.tracks
                objectName: "row" + row.from
            }
        }
        Component {
            id: paired
            PairedTrackColumns {
                leftSection: row.leftSection
                rightSection: row.rightSection
                onSeeAll: page => list.seeAll(page)
            }
        }
        Component {
            id: grid
            HomeTrackGrid {
                tracks: row.tracks
            }
        }
        Component {
            id: deck
            CardRow {
                kind: 14
                cards: row.cards
                onOpenLink: page => list.openLink(page)
            }
        }
        Component {
            id: emptyBox
            Item {
                implicitHeight: emptyLine.implicitHeight + 24
                EmptyHint {
                    id: emptyLine
                    x: 12
                    width: row.width - 24
                    topPadding: 0
                    bottomPadding: 0
                    horizontalAlignment: Text.AlignLeft
                    text: row.emptyText
                }
            }
        }
        Component {
            id: cardRow
            CardRow {
                // The home feed's own kinds fall back to the cards of their items.
                kind: row.kind === 9 ? 8 : row.kind === 12 || row.kind === 13 ? 11 : row.kind === 15 ? 14 : row.kind
                cards: row.cards
                onOpenAlbum: id => list.openAlbum(id)
                onPlayAlbum: (id, shuffle) => list.playAlbum(id, shuffle)
                onOpenArtist: id => list.openArtist(id)
                onPlaylistPlay: id => list.playlistPlay(id)
                onPlaylistShuffle: id => list.playlistShuffle(id)
                onPlaylistOpen: id => list.playlistOpen(id)
                onOpenLink: page => list.openLink(page)
                onPlayStation: card => list.playStation(card)
                onPlayShow: id => list.playShow(id)
                onOpenShow: id => list.openShow(id)
            }
        }
    }
    // qmllint enable unqualified
}
