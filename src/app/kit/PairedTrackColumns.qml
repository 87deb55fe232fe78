pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// Two home sections side by side: each its title, "See All" and first
// three songs (a click plays the whole section from the card), or its
// empty text.
Item {
    id: root
    property var leftSection: ({})
    property var rightSection: ({})
    signal seeAll(string page)

    implicitHeight: 4 + Math.max(leftColumn.implicitHeight, rightColumn.implicitHeight) + 12

    component Half: Column {
        id: half
        property var section: ({})
        readonly property TrackListModel tracks: section.tracks ?? null
        signal seeAll(string page)
        spacing: 12
        Item {
            width: half.width
            height: Math.max(titleText.implicitHeight, more.visible ? more.implicitHeight : 0)
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (more.visible ? more.width + 8 : 0)
                text: half.section.title ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Kit.type.leadLarge
                font.weight: 600
                color: Kit.pal.text
            }
            SeeAllButton {
                id: more
                small: true
                objectName: "more-" + (half.section.more ?? "")
                visible: (half.section.more ?? "") !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: half.seeAll(half.section.more)
            }
        }
        Column {
            visible: half.tracks !== null && half.tracks.count > 0
            width: half.width
            spacing: 10
            Repeater {
                model: half.tracks
                HomeTrackCard {
                    visible: index < 3
                    width: half.width
                    rows: half.tracks
                }
            }
        }
        Text {
            visible: (half.tracks === null || half.tracks.count === 0) && (half.section.emptyText ?? "") !== ""
            width: half.width
            topPadding: 6
            text: half.section.emptyText ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.type.body
            color: Kit.pal.muted
        }
    }

    Half {
        id: leftColumn
        objectName: "left"
        x: 12
        y: 4
        width: (root.width - 24 - 28) / 2
        section: root.leftSection
        onSeeAll: page => root.seeAll(page)
    }
    Half {
        id: rightColumn
        objectName: "right"
        x: 12 + leftColumn.width + 28
        y: 4
        width: leftColumn.width
        section: root.rightSection
        onSeeAll: page => root.seeAll(page)
    }
}
