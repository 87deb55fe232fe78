import QtQuick
import Vozo

// One section of the home feed or of a browse page as a page of its own:
// its cover, date, title and count over its songs with Play and Shuffle;
// the song skeleton while its page first loads; else "This page is gone".
Item {
    id: page
    objectName: "sectionPage"
    readonly property bool ownScroll: true
    readonly property Flickable scroller: body.item as Flickable

    SectionView { id: sectionView }

    Loader {
        id: body
        anchors.fill: parent
        active: sectionView.state === 0
        // qmllint disable unqualified
        sourceComponent: TrackList {
            id: list
            tracks: sectionView.tracks
            scroll: App.router.pageScroll
            onScrolled: offset => App.router.pageScroll = offset
            Connections {
                target: App.router
                function onRouteChanged() { list.live = false }
            }
            header: Item {
                width: list.width - list.leftMargin - list.rightMargin
                implicitHeight: headRow.height + 26
                Item {
                    id: headRow
                    x: 12
                    width: parent.width - 24
                    height: Math.max(212, info.implicitHeight)
                    DayCover {
                        objectName: "sectionCover"
                        y: headRow.height - 212
                        image: sectionView.cover
                    }
                    Column {
                        id: info
                        x: 212 + 28
                        anchors.bottom: parent.bottom
                        width: headRow.width - x
                        spacing: 8
                        Text {
                            width: parent.width
                            text: sectionView.dateLine
                            elide: Text.ElideRight
                            font.pixelSize: Kit.type.small
                            font.weight: 600
                            font.letterSpacing: 0.3
                            color: Kit.pal.muted
                        }
                        Text {
                            objectName: "sectionTitle"
                            width: parent.width
                            text: sectionView.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            lineHeight: 1.2
                            font.pixelSize: Kit.type.hero
                            font.weight: 800
                            font.letterSpacing: -0.6
                            color: Kit.pal.text
                        }
                        Text {
                            objectName: "sectionMeta"
                            width: parent.width
                            text: sectionView.meta
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: Kit.type.body
                            color: Kit.pal.muted
                        }
                        Item {
                            width: parent.width
                            height: buttons.height + 8
                            Row {
                                id: buttons
                                y: 8
                                spacing: 10
                                PillButton {
                                    objectName: "play"
                                    glyph: "play"
                                    label: Kit.T("Play", Kit.language)
                                    leftPadding: 24
                                    rightPadding: 24
                                    onClicked: sectionView.buttons.play()
                                }
                                PillButton {
                                    objectName: "shuffle"
                                    glyph: "shuffle"
                                    label: Kit.T("Shuffle", Kit.language)
                                    fill: "subtle"
                                    textColor: Kit.pal.text
                                    leftPadding: 20
                                    rightPadding: 20
                                    onClicked: sectionView.buttons.shuffle()
                                }
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
    TrackSkeleton {
        objectName: "sectionSkeleton"
        anchors.fill: parent
        visible: sectionView.state === 1
        covers: true
    }
    Centered {
        anchors.fill: parent
        visible: sectionView.state === 2
        message: Kit.T("This page is gone", Kit.language)
    }
}
