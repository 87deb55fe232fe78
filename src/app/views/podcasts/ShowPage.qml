import QtQuick
import QtQuick.Controls
import Vozo

// One show of the current source: its hero with Play and Subscribe, and its
// episodes in a list that scrolls the page and grows page by page, over the
// blurred artwork; the placeholder while its first page comes, or the
// failure with Retry.
Item {
    id: page
    objectName: "showPage"
    readonly property bool ownScroll: true
    // Its list, for the player bar's mist over what lies below.
    readonly property Flickable scroller: body.item as Flickable

    ShowView { id: show }

    CollectionBackdrop {
        visible: show.state === 0
        title: show.name
        image: show.image
    }
    Loader {
        id: body
        anchors.fill: parent
        active: show.state === 0
        // Qt 6.4's Loader refuses a bound component: the body reads the
        // page's ids unbound.
        // qmllint disable unqualified
        sourceComponent: KeptList {
            id: list
            objectName: "episodes"
            readonly property real columnWidth: Math.min(width * 0.84, 920)
            model: show.episodes
            reuseItems: true
            clip: true
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            topMargin: 32 + 52
            bottomMargin: 116
            leftMargin: Math.floor((width - columnWidth) / 2)
            rightMargin: width - columnWidth - leftMargin
            ScrollBar.vertical: ScrollBar {
                topPadding: 52
                bottomPadding: 84
            }
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { list.live = false }
            }
            header: Column {
                width: list.columnWidth
                CollectionArtworkHero {
                    objectName: "showHero"
                    width: parent.width
                    eyebrow: Kit.T("Podcast", Kit.language)
                    title: show.name
                    image: show.image
                    bottomPadding: 8

                    LinkText {
                        objectName: "meta"
                        width: parent.width
                        height: implicitHeight
                        spans: show.meta
                        color: Kit.pal.muted
                        hoverColor: Kit.pal.text
                        font.pixelSize: Kit.type.body
                        onActivated: index => show.openLink(show.meta[index])
                    }
                    Text {
                        objectName: "description"
                        visible: text !== ""
                        width: parent.width
                        topPadding: 2
                        text: show.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: 1.45
                        font.pixelSize: Kit.type.small
                        color: Kit.pal.muted
                    }
                    CollectionHeroActions {
                        PillButton {
                            objectName: "play"
                            glyph: "play"
                            label: Kit.T("Play", Kit.language)
                            leftPadding: 24
                            rightPadding: 24
                            onClicked: show.play()
                        }
                        PillButton {
                            objectName: "subscribe"
                            visible: show.canSubscribe
                            glyph: show.subscribed ? "check" : "plus"
                            label: show.subscribed ? Kit.T("Subscribed", Kit.language) : Kit.T("Subscribe", Kit.language)
                            fill: "headerGlass"
                            textColor: Kit.pal.text
                            onClicked: show.toggleSubscribe()
                        }
                    }
                }
                Section {
                    width: parent.width
                    topPadding: 8
                    bottomPadding: 10
                    text: Kit.T("Episodes", Kit.language)
                }
            }
            delegate: EpisodeRow {
                width: list.columnWidth
                rows: show.episodes
                showImage: show.image
                published: show.publishedAt(index)
                onPlayAsked: index => show.playRow(index)
            }
            footer: Column {
                width: list.columnWidth
                EmptyHint {
                    width: parent.width
                    visible: show.empty
                    text: Kit.T("No episodes yet", Kit.language)
                }
                PageFoot {
                    width: parent.width
                    flickable: list
                    loading: show.loading
                    more: show.more
                    err: show.err
                    // Asked after the foot's bindings settle: the answer changes them.
                    // Qt 6.4's qmllint takes Qt.callLater for a property.
                    onLoadMore: Qt.callLater(show.loadMore)  // qmllint disable
                }
            }
        }
        // qmllint enable unqualified
    }
    TrackSkeleton {
        objectName: "showSkeleton"
        anchors.fill: parent
        visible: show.state === 1
        glass: true
        header: Component { PlaylistHeaderSkeleton {} }
    }
    Centered {
        anchors.fill: parent
        visible: show.state === 2
        message: show.err
        retry: () => show.retry()
    }
}
