pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The daily card's first three songs; a click plays the section from one.
Column {
    id: root

    property TrackListModel tracks
    property bool thisQueue

    objectName: "picks"
    width: 236
    spacing: 2

    Repeater {
        model: root.tracks
        delegate: T.AbstractButton {
            id: pick
            required property int index
            required property string trackId
            required property string name
            required property bool current

            readonly property bool playingHere: root.thisQueue && pick.current

            objectName: "pick-" + trackId
            visible: index < 3
            width: root.width
            height: visible ? implicitHeight : 0
            implicitHeight: 14 + Math.max(18, names.implicitHeight)
            padding: 0
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            Accessible.name: pick.name
            Accessible.role: Accessible.Button
            onClicked: Daily.playPick(root.tracks, pick.index)

            background: Rectangle {
                radius: 12
                color: pick.hovered ? Kit.pal.pickHover : Kit.pal.whiteClear
                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
            }

            contentItem: Item {  // qmllint disable
                Item {
                    id: number
                    x: 12
                    width: 18
                    height: parent.height
                    Icon {
                        visible: pick.playingHere
                        anchors.centerIn: parent
                        width: 11
                        height: 11
                        name: "play"
                        color: "white"
                    }
                    // Fixed cells keep the two digits from shifting.
                    Row {
                        visible: !pick.playingHere
                        anchors.centerIn: parent
                        Repeater {
                            model: Daily.pickNumber(pick.index).split("")
                            delegate: Text {
                                required property string modelData
                                width: 8
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData
                                font.pixelSize: Kit.type.small
                                font.weight: 700
                                color: Kit.pal.dailyPickIndex
                            }
                        }
                    }
                }
                Column {
                    id: names
                    x: number.x + number.width + 12
                    width: parent.width - x - 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        width: parent.width
                        text: pick.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Kit.type.body
                        font.weight: 600
                        color: "white"
                    }
                    // Each artist opens its page where the source has one.
                    LinkText {
                        objectName: "pickArtists"
                        width: Math.min(parent.width, implicitWidth)
                        height: implicitHeight
                        spans: Daily.pickLinks(root.tracks, pick.index)
                        color: Kit.pal.dailyPickLinks
                        hoverColor: "white"
                        font.pixelSize: Kit.type.caption
                        onActivated: index => App.libraryPages.openSpan(spans[index])
                    }
                }
            }

            SongMenuArea {
                anchors.fill: parent
                filler: menu => {
                    const rows = root.tracks
                    if (rows)
                        menu.fillFrom(rows.menu(pick.index), act => rows.pickMenu(act))
                }
            }
        }
    }
}
