import QtQuick
import Vozo

// The current source's playlists in two tabs, the user's own and the saved
// ones of others, with a round button beside the tabs that makes a new one.
Item {
    id: page

    objectName: "playlistsPage"
    // The stage fills the page and never scrolls with it.
    readonly property bool ownScroll: true
    // The cards' scroller, for the player bar's mist over what lies below.
    readonly property Flickable scroller: bodyLoader.item as Flickable

    PlaylistsView {
        id: view
    }

    // A playlist with its cover actions: play, shuffle and open as on every
    // playlist card, and the tab's extra menu when it has one.
    function carouselItem(record: var): var {
        const lib = App.sources.current
        const extra = record.extra
        return {
            pl: record,
            play: () => App.pageLoads.playlistPlay(lib, record.id),
            shuffle: () => App.pageLoads.playlistShuffle(lib, record.id),
            open: () => App.pageLoads.playlistOpen(record.id),
            extraMenu: extra.length === 0 ? null : menu => {
                for (const e of extra) {
                    if (e.text === "")
                        menu.addSeparator()
                    else
                        menu.addEntry(e.text, () => view.pickExtra(record.id, e.act))
                }
            }
        }
    }

    Item {
        id: stage
        objectName: "playlists-stage"
        anchors.fill: parent
        anchors.topMargin: 52
        anchors.bottomMargin: 84
        clip: true

        Row {
            id: tabs
            objectName: "playlists-tabs"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            // Balances the button on the right, so the tabs stay centred.
            Item {
                objectName: "new-playlist-space"
                visible: view.canCreate
                width: 32
                height: 32
            }
            Segmented {
                id: segments
                objectName: "playlists-tab"
                labels: [Kit.T("Mine", Kit.language), Kit.TC("Saved", "playlists", Kit.language)]
                onActivated: i => view.tab = i
                // A click sets the value itself; the tab chosen elsewhere
                // (entering with only saved playlists) still shows.
                Binding on value {
                    value: view.tab
                }
            }
            HeaderButton {
                objectName: "new-playlist"
                visible: view.canCreate
                width: 32
                height: 32
                size: 14
                glyph: "plus"
                color: Kit.pal.muted
                fill: Kit.pal.sidebar
                label: Kit.T("New Playlist", Kit.language)
                focusPolicy: Qt.TabFocus
                onClicked: view.newPlaylist()

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -2
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: Kit.pal.accent
                    visible: parent.visualFocus
                }
            }
        }

        Item {
            id: body
            objectName: "playlists-body"
            anchors.top: tabs.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            // Built again whenever the tab, the playlists or the menus the
            // source offers change: the cards keep no state across those.
            Loader {
                id: bodyLoader
                width: body.width
                height: body.height
                function build() {
                    sourceComponent = null
                    sourceComponent = view.items.length === 0 ? nothing : cards
                }
                Component.onCompleted: build()
                Connections {
                    target: view
                    function onBodyChanged() { bodyLoader.build() }
                }
            }
        }
    }

    Component {
        id: nothing
        Item {
            Text {
                objectName: "empty"
                anchors.centerIn: parent
                topPadding: 40
                bottomPadding: 40
                text: Kit.T("Nothing here yet", Kit.language)
                font.pixelSize: Kit.type.body
                color: Kit.pal.muted
            }
        }
    }

    // Three or more: the carousel over the tab's own position; one or two:
    // the compact gallery. Both centred in the body.
    // Loaded: reads ids unbound, as above.
    // qmllint disable unqualified
    Component {
        id: cards
        Item {
            id: shown
            readonly property string name: view.tab === 1 ? "saved" : "mine"
            readonly property var entries: view.items.map(record => page.carouselItem(record))

            Loader {
                anchors.centerIn: parent
                width: parent.width
                sourceComponent: shown.entries.length < 3 ? gallery : ring
            }
            Component {
                id: ring
                PlaylistCarousel {
                    key: shown.name
                    items: shown.entries
                    indexTarget: App.playlists
                    indexProperty: view.tab === 1 ? "savedCarouselAt" : "mineCarouselAt"
                }
            }
            Component {
                id: gallery
                Item {
                    implicitHeight: compact.height
                    PlaylistCompactGallery {
                        id: compact
                        anchors.horizontalCenter: parent.horizontalCenter
                        key: shown.name
                        items: shown.entries
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
