import QtQuick
import Vozo

// The large card of the radio page: the station about to play, with Start
// Listening, or the track its radio plays, with its status and controls,
// over the blurred artwork of that track.
Rectangle {
    id: card
    objectName: "radio-card"
    // The station shown while this source's radio does not play.
    property var station: ({})
    readonly property var radio: Radio
    readonly property var track: radio.track
    readonly property bool hasTrack: track.id !== undefined

    height: 320
    radius: 24
    color: Kit.pal.radioCard
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 24
        visible: backdrop.reveal < 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Kit.pal.radioCardStart }
            GradientStop { position: 1; color: Kit.pal.radioCardEnd }
        }
    }
    ArtImage {
        id: backdrop
        objectName: "radioBackdrop"
        anchors.fill: parent
        source: card.hasTrack ? card.track.image : ""
        px: 600
        backdrop: true
        radius: 24
        fill: ArtImage.Colour
        fillColor: "transparent"
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Kit.pal.radioShadeStart }
            GradientStop { position: 1; color: Kit.pal.radioShadeEnd }
        }
    }

    Row {
        anchors.fill: parent
        anchors.topMargin: 36
        anchors.bottomMargin: 36
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        spacing: 40

        RadioCovers {
            anchors.verticalCenter: parent.verticalCenter
            track: card.track
            next: card.radio.next
            paused: !App.ps.playing
        }
        Column {
            id: info
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - 268 - 40)
            spacing: 8

            Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "radio-tower"
                    color: Kit.pal.darkTextLabel
                }
                Text {
                    objectName: "stationName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, info.width - 20)
                    text: card.radio.own ? card.radio.label : (card.station.name ?? "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Kit.type.small
                    font.weight: 600
                    color: Kit.pal.darkTextLabel
                }
            }
            Text {
                objectName: "radioTitle"
                width: parent.width
                text: card.hasTrack ? card.track.name : Kit.T("Hear something new", Kit.language)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.2
                font.pixelSize: Kit.type.hero
                font.weight: 800
                font.letterSpacing: -0.6
                color: "white"
            }
            Text {
                objectName: "stationDescription"
                visible: !card.hasTrack && text !== ""
                width: parent.width
                text: card.station.description ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pointSize: Kit.type.songTitle * 0.75  // fractional pixels: pixel sizes are whole
                color: Kit.pal.darkTextLabel
            }
            Item {
                visible: !card.hasTrack
                width: 1
                height: 10
            }
            PillButton {
                objectName: "start-radio"
                visible: !card.hasTrack
                glyph: "play"
                label: card.radio.radioStarting !== "" ? Kit.T("Tuning in…", Kit.language) : Kit.T("Start Listening", Kit.language)
                fill: "white"
                textColor: Kit.pal.lightButtonInk
                onClicked: card.radio.playStationAt(card.radio.selected())
            }
            // The status line: buffering, the player's error, or the artists.
            Item {
                visible: card.hasTrack
                width: parent.width
                height: 20
                Text {
                    objectName: "radioStatus"
                    visible: App.ps.loading || App.ps.err !== ""
                    width: parent.width
                    text: App.ps.loading ? Kit.T("Buffering…", Kit.language) : App.ps.err
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Kit.type.bodyLarge
                    color: App.ps.loading ? Kit.pal.darkText : "white"
                }
                LinkText {
                    objectName: "radioArtists"
                    visible: !App.ps.loading && App.ps.err === ""
                    width: parent.width
                    spans: App.libraryPages.nowArtistLinks
                    color: Kit.pal.darkText
                    hoverColor: "white"
                    font.pixelSize: Kit.type.bodyLarge
                    onActivated: index => App.libraryPages.openSpan(App.libraryPages.nowArtistLinks[index])
                }
            }
            Row {
                visible: card.hasTrack
                x: -8
                topPadding: 12
                spacing: 14
                LikeButton {
                    objectName: "radio-like"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: App.likes.currentCan
                    available: App.likes.currentCan
                    liked: App.likes.currentLiked
                    signedOut: App.likes.currentSignedOut
                    key: App.likes.currentKey
                    size: 20
                    color: Kit.pal.darkGlyph
                    onWanted: App.likes.wantCurrent()
                    onToggleAsked: App.likes.toggleCurrent()
                }
                Rectangle {
                    id: playButton
                    objectName: "play"
                    width: 56
                    height: 56
                    radius: 28
                    color: "white"
                    scale: press.value
                    Accessible.name: Kit.T("Play/Pause", Kit.language)
                    Accessible.role: Accessible.Button
                    MotionValue {
                        id: press
                        spring: 500
                        bounce: 0.15
                        target: Kit.reduceMotion ? 1 : playTap.pressed ? 0.92 : playHover.hovered ? 1.05 : 1
                    }
                    HoverHandler { id: playHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { id: playTap; onTapped: App.togglePlay() }
                    PlayPause {
                        anchors.centerIn: parent
                        size: 22
                        playing: App.ps.playing
                        color: Kit.pal.lightButtonInk
                    }
                }
                IconButton {
                    objectName: "radio-next"
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "skip-forward"
                    label: Kit.T("Next", Kit.language)
                    size: 20
                    color: Kit.pal.darkGlyph
                    onClicked: Radio.skipTrack()
                }
            }
        }
    }
}
