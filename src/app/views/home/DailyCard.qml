import QtQuick
import QtQuick.Templates as T
import Vozo

// The home feed's first song section as today's selection: the date, the
// title, its artists, a play button, the first three songs and a record
// stack, over a backdrop painted in the first song's artwork colours. A
// click on its body opens the section. Drawn for the feed's row kind 0,
// whose row it reads as `rowData`.
Item {
    id: root

    // The feed's row (see BrowseRows): tracks, title, more, section.
    property var rowData: parent ? parent.rowData : null  // qmllint disable
    // Stand-alone use (tests): the same, set directly.
    property TrackListModel tracks: rowData ? rowData.tracks : null
    property string title: rowData ? rowData.title : ""
    property string more: rowData ? rowData.more : ""
    property int section: rowData ? rowData.section : 0
    property string pageId: ""
    // When the rows were built: the date line and the numeral keep that day.
    property date now: new Date()

    DailySection {
        id: songs
        tracks: root.tracks
    }

    readonly property var fit: Daily.fit(Window.width)
    readonly property var covers: songs.covers
    readonly property string artKey: covers.length > 0 && covers[0] !== "" ? covers[0] + "#600" : ""
    readonly property bool thisQueue: songs.thisQueue
    readonly property bool playing: thisQueue && App.ps.playing
    readonly property bool hovered: hover.hovered
    readonly property bool motion: hovered && !Kit.reduceMotion

    objectName: "daily"
    width: rowData ? rowData.width : implicitWidth
    implicitWidth: 900
    implicitHeight: root.tracks && root.tracks.count > 0 ? 212 + (rowData && rowData.featureNext ? 24 : 0) : 0
    visible: root.tracks !== null && root.tracks.count > 0

    MotionValue {
        id: lift
        spring: 500
        bounce: 0.15
        target: root.hovered ? 1 : 0
    }
    MotionValue {
        id: engagement
        objectName: "engagement"
        spring: 700
        bounce: 0.25
        target: root.thisQueue ? 1 : root.hovered ? 0.6 : 0
    }
    // Starts from 0 each time the pointer comes in with motion allowed;
    // drops to 0 at once when it leaves.
    // qmllint disable
    NumberAnimation {
        id: sweepRun
        target: backdrop
        property: "sweep"
        from: 0
        to: 1
        duration: 1100
        easing.type: Easing.InOutQuad
    }
    // qmllint enable
    onMotionChanged: {
        if (motion) {
            sweepRun.restart()
        } else {
            sweepRun.stop()
            backdrop.sweep = 0
        }
    }

    // The shadow, 14 px inside the card on every side (its spread), resting
    // and lifted.
    FadingShadow {
        x: 12
        width: parent.width - 24
        height: 212
        looks: [{ inset: 14, y: 14, blur: 17 }, { inset: 14, y: 22, blur: 23 }]
        level: lift.value
        corner: 10
        samples: 41
        color: Kit.pal.cardShade
    }

    T.AbstractButton {
        id: card
        objectName: "dailyCard"
        x: 12
        width: parent.width - 24
        height: 212
        padding: 0
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        Accessible.name: root.title
        Accessible.role: Accessible.Button
        onClicked: Daily.open(root.more, root.pageId, root.section)

        HoverHandler {
            id: hover
        }

        // qmllint disable
        background: DailyBackdrop {
            id: backdrop
            objectName: "dailyBackdrop"
            source: root.artKey
            deep: deepValue.value
            mid: midValue.value
            light: lightValue.value
            engagement: engagement.value
            playing: root.playing
            hovered: root.hovered
            stack: root.fit.stack
            numeral: root.fit.numeral
            day: root.now.getDate()
            reducedMotion: Kit.reduceMotion
        }
        // qmllint enable

        contentItem: Item {  // qmllint disable
            Row {
                id: line
                x: 32
                width: parent.width - 64
                height: parent.height
                spacing: 28

                Column {
                    id: texts
                    width: line.width - (picks.visible ? picks.width + line.spacing : 0) - (stack.visible ? stack.width + line.spacing : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    Text {
                        objectName: "dailyDate"
                        width: parent.width
                        text: Daily.dateLine(root.now)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Kit.type.small
                        font.weight: 600
                        font.letterSpacing: 0.3
                        color: Kit.pal.dailyDate
                    }
                    Text {
                        objectName: "dailyTitle"
                        width: parent.width
                        text: root.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        font.pixelSize: Kit.type.banner
                        font.weight: 800
                        font.letterSpacing: -0.8
                        lineHeight: 1.15
                        color: "white"
                    }
                    Text {
                        objectName: "dailyArtists"
                        width: parent.width
                        text: songs.artists
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Kit.type.body
                        color: Kit.pal.dailyText
                    }
                    Item {
                        width: 1
                        height: 6
                    }
                    Row {
                        spacing: 10
                        DailyPlayButton {
                            thisQueue: root.thisQueue
                            playing: root.playing
                            onActivated: Daily.play(root.tracks, root.thisQueue)
                        }
                        PillButton {
                            objectName: "dailySignIn"
                            visible: Daily.signIn
                            glyph: "user"
                            label: Kit.T("Sign In", Kit.language)
                            fill: "frostEdge"
                            textColor: "white"
                            onClicked: Daily.promptSignIn()
                        }
                    }
                }

                DailyPicks {
                    id: picks
                    visible: root.fit.picks
                    anchors.verticalCenter: parent.verticalCenter
                    tracks: root.tracks
                    thisQueue: root.thisQueue
                }

                DailyStack {
                    id: stack
                    visible: root.fit.stack
                    anchors.verticalCenter: parent.verticalCenter
                    covers: root.covers
                    motion: root.motion
                    playing: root.playing
                    engagement: engagement.value
                }
            }
        }
    }

    // The colours fade to the artwork's once it arrives.
    // qmllint disable
    MotionValue {
        id: deepValue
        duration: 600
        ease: [0.33, 1, 0.68, 1]
        target: backdrop.artDeep
    }
    MotionValue {
        id: midValue
        duration: 600
        ease: [0.33, 1, 0.68, 1]
        target: backdrop.artMid
    }
    MotionValue {
        id: lightValue
        duration: 600
        ease: [0.33, 1, 0.68, 1]
        target: backdrop.artLight
    }
    // qmllint enable
}
