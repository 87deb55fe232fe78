import QtQuick
import QtQuick.Controls
import Vozo

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The up-next pane: the whole queue in play order, one 60 px row per track,
// the playing row lit. Shown afresh it jumps to put the playing row on top;
// while open it scrolls just enough to keep the playing row in view.
Item {
    // The pane area's tab label for this pane.
    readonly property string name: Kit.T("Up Next", Kit.language)

    ListView {
        id: list
        objectName: "queue"
        anchors.fill: parent

        clip: true
        topMargin: 8
        bottomMargin: 40
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: NpQueueModel { id: queue }

        // A list made afresh has scrolled nowhere yet: its first position jumps.
        Component.onCompleted: {
            queue.queueAt = -1
            follow()
        }
        onHeightChanged: follow()
        onCountChanged: follow()
        Connections {
            target: queue
            function onAtChanged() { list.follow() }
        }

        function follow() {
            const at = queue.at
            // Laid out first: a list with no height has nowhere to scroll to.
            if (at < 0 || at === queue.queueAt || height <= 0 || at >= count)
                return
            // Rows have a fixed pitch, so a row's place is known before it is built.
            const rowTop = at * 60
            const lowest = Math.max(-topMargin, count * 60 - 2 + bottomMargin - height)
            let y = contentY
            if (queue.queueAt === -1 || rowTop < contentY)
                y = rowTop
            else if (rowTop + 58 > contentY + height)
                y = rowTop + 58 - height
            contentY = Math.max(-topMargin, Math.min(lowest, y))
            queue.queueAt = at
        }

        delegate: Item {
            id: row
            required property int index
            required property int q
            required property bool valid
            required property string name
            required property string artists
            required property var links
            required property string image
            required property real durationMs
            required property bool unavailable
            readonly property bool current: q === queue.currentQ  // qmllint disable unqualified

            objectName: "queueRow" + q
            width: ListView.view.width
            height: 58

            Loader {
                anchors.fill: parent
                // A row whose index the shrinking queue no longer has.
                active: row.valid
                sourceComponent: Rectangle {
                    radius: 12
                    color: row.current ? Kit.pal.darkFillStrong : hover.containsMouse ? Kit.pal.darkFill : "transparent"  // qmllint disable unqualified
                    opacity: row.unavailable ? 0.4 : 1  // qmllint disable unqualified
                    Accessible.role: Accessible.Button
                    Accessible.name: row.name  // qmllint disable unqualified

                    MouseArea {
                        id: hover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: queue.play(row.q)  // qmllint disable unqualified
                    }
                    SongMenuArea {
                        objectName: "songMenuArea"
                        anchors.fill: parent
                        filler: menu => menu.fillFrom(App.songMenu.forQueued(row.q), act => App.songMenu.pick(act))  // qmllint disable unqualified
                    }

                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 14

                        Cover {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 42
                            px: 96
                            radius: 7
                            source: row.image  // qmllint disable unqualified
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 42 - duration.width - 2 * parent.spacing
                            spacing: 3
                            Text {
                                width: parent.width
                                text: row.name  // qmllint disable unqualified
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: "white"
                                font.pixelSize: Kit.type.bodyLarge
                                font.weight: Font.DemiBold
                            }
                            LinkText {
                                width: parent.width
                                height: implicitHeight
                                spans: row.links  // qmllint disable unqualified
                                color: Kit.pal.darkTextMuted
                                hoverColor: "white"
                                font.pointSize: Kit.type.label * 0.75  // 12.5 px at 96 dpi: pixel sizes are whole
                                onActivated: index => App.libraryPages.openSpan(spans[index])
                            }
                        }
                        Text {
                            id: duration
                            anchors.verticalCenter: parent.verticalCenter
                            text: Kit.clock(row.durationMs / 1000)  // qmllint disable unqualified
                            textFormat: Text.PlainText
                            color: Kit.pal.darkTextQuiet
                            font.pixelSize: Kit.type.small
                        }
                    }
                }
            }
        }
    }
}
