pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The home feed's radio hero: a panel tinted from the front station's
// artwork with the station (or, while it plays, its track) and the radio's
// controls on the left and the swipeable deck of stations on the right.
Item {
    id: root

    // The feed's row: its title and station cards.
    // The feed's loader hands it on; a test sets it.
    property var rowData: parent ? parent.rowData : null  // qmllint disable
    readonly property alias hero: heroState
    readonly property alias motion: heroMotion

    objectName: "home-radio-hero"
    width: parent ? parent.width : 0
    implicitHeight: heroState.stations.length > 0 ? 292 + 24 : 0
    visible: heroState.stations.length > 0

    RadioHero {
        id: heroState
        title: root.rowData ? root.rowData.title : ""
        stations: root.rowData ? root.rowData.cards : []
        index: HomeDecks.homeRadioAt
        onTurnTo: i => heroMotion.focus(i)
    }
    CarouselMotion {
        id: heroMotion
        target: HomeDecks
        property: "homeRadioAt"
        count: heroState.stations.length
        maxStep: 1
        width: 150
    }
    MotionValue {
        id: base
        duration: 480
        ease: [0.33, 1, 0.68, 1]
        target: heroState.baseColor
    }
    MotionValue {
        id: glow
        duration: 480
        ease: [0.33, 1, 0.68, 1]
        target: heroState.glowColor
    }
    // A station of the list already playing: the deck stands at it.
    Component.onCompleted: heroState.followRadio()

    BoxShadow {
        x: panel.x
        width: panel.width
        height: panel.height
        inset: 14
        offsetY: 16
        blur: 19
        reach: 19
        corner: 24
        color: Kit.pal.cardShade
    }

    Item {
        id: panel
        objectName: "radio-hero-panel"
        x: 12
        width: root.width - 24
        height: 292

        Rectangle {
            anchors.fill: parent
            radius: 24
            color: base.value
        }
        HeroBackdrop {
            objectName: "radio-hero-backdrop"
            anchors.fill: parent
            base: base.value
            glow: glow.value
        }

        RowLayout {
            anchors.fill: parent
            anchors.topMargin: 26
            anchors.bottomMargin: 26
            anchors.leftMargin: 36
            anchors.rightMargin: 36
            spacing: 28

            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignVCenter
                spacing: 10

                // The chips are the flow's own items, so a station list too
                // long for one line wraps under the badge rather than running
                // beneath the deck. Chips stand 6 apart; the badge and the
                // title keep 8 after them.
                Flow {
                    Layout.fillWidth: true
                    spacing: 6

                    Item {
                        width: 24 + 2
                        height: 24
                        Rectangle {
                            width: 24
                            height: 24
                            radius: 12
                            color: Kit.pal.darkSelected
                            Icon {
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                name: "radio-tower"
                                color: Kit.pal.darkFillBright
                            }
                        }
                    }
                    Text {
                        objectName: "radio-hero-title"
                        width: implicitWidth + 2
                        height: 24
                        visible: heroState.titleShown
                        verticalAlignment: Text.AlignVCenter
                        text: heroState.title
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        font.pixelSize: Kit.type.small
                        font.weight: 600
                        color: Kit.pal.darkTextLabel
                    }
                    Repeater {
                        model: root.hero.stations

                        T.AbstractButton {
                            id: chip
                            required property var modelData
                            required property int index
                            readonly property bool current: root.hero.frontIndex === index
                            objectName: "mode-" + modelData.id
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            height: 24
                            leftPadding: 10
                            rightPadding: 10
                            topPadding: 0
                            bottomPadding: 0
                            hoverEnabled: true
                            focusPolicy: Qt.NoFocus
                            text: modelData.title
                            Accessible.name: text
                            Accessible.role: Accessible.Button

                            MotionValue {
                                id: chipFill
                                duration: 150
                                ease: [0.33, 1, 0.68, 1]
                                target: chip.current ? Kit.pal.white : chip.hovered ? Kit.pal.glassRaised : Kit.pal.darkSelected
                            }
                            MotionValue {
                                id: chipInk
                                duration: 150
                                ease: [0.33, 1, 0.68, 1]
                                target: chip.current ? Kit.pal.heroInk : Kit.pal.chipInk
                            }
                            background: Rectangle {
                                radius: 12
                                color: chipFill.value
                            }
                            contentItem: Text {
                                text: chip.text
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: Kit.type.small
                                font.weight: 600
                                color: chipInk.value
                            }

                            onClicked: heroMotion.focus(index)
                        }
                    }
                }

                // The track while the front station plays one, else the station.
                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    visible: heroState.hasTrack

                    Text {
                        objectName: "radio-hero-track"
                        width: parent.width
                        text: heroState.trackName
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        lineHeight: 1.2
                        font.pixelSize: Kit.type.display
                        font.weight: 800
                        font.letterSpacing: -0.5
                        color: "white"
                    }
                    Text {
                        objectName: "radio-hero-status"
                        width: parent.width
                        visible: App.ps.loading || App.ps.err !== ""
                        text: App.ps.loading ? Kit.T("Buffering…", Kit.language) : App.ps.err
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Kit.type.bodyLarge
                        color: App.ps.loading ? Kit.pal.darkTextAside : "white"
                    }
                    LinkText {
                        objectName: "radio-hero-artists"
                        width: parent.width
                        visible: !App.ps.loading && App.ps.err === ""
                        spans: App.libraryPages.nowLinks
                        color: Kit.pal.darkTextSecondary
                        hoverColor: "white"
                        font.pixelSize: Kit.type.bodyLarge
                        onActivated: index => App.libraryPages.openSpan(spans[index])
                    }
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    visible: !heroState.hasTrack

                    Text {
                        objectName: "radio-hero-name"
                        width: parent.width
                        text: heroState.frontName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Kit.type.title
                        font.weight: 800
                        font.letterSpacing: -0.5
                        color: "white"
                    }
                    Text {
                        objectName: "radio-hero-description"
                        width: parent.width
                        text: heroState.frontDescription
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        lineHeight: 1.42
                        font.pixelSize: Kit.type.bodyLarge
                        color: Kit.pal.darkTextBody
                    }
                }

                Row {
                    Layout.topMargin: 8
                    spacing: 10

                    T.AbstractButton {
                        id: play
                        objectName: "home-radio-play"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        height: 38
                        leftPadding: 18
                        rightPadding: 18
                        topPadding: 0
                        bottomPadding: 0
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        text: heroState.playText
                        // The label says what a click does now.
                        Accessible.name: text
                        Accessible.role: Accessible.Button
                        scale: playPress.value

                        MotionValue {
                            id: playPress
                            spring: 500
                            bounce: 0.15
                            target: play.pressed && !Kit.reduceMotion ? 0.96 : 1
                        }
                        background: Rectangle {
                            radius: 19
                            color: play.hovered ? Kit.pal.darkFillBright : "white"
                        }
                        contentItem: Row {
                            spacing: 8
                            // Hidden, the bars ask for no frames.
                            HeroBars {
                                objectName: "radio-hero-bars"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: heroState.frontPlaying
                                width: 15
                                height: 13
                            }
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: !heroState.frontPlaying
                                width: 13
                                height: 13
                                name: "play"
                                color: Kit.pal.heroInk
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: play.text
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                font.pixelSize: Kit.type.body
                                font.weight: 600
                                color: Kit.pal.heroInk
                            }
                        }

                        onClicked: heroState.playFront()
                    }
                    LikeButton {
                        objectName: "home-radio-like"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: heroState.hasTrack
                        available: App.likes.currentCan
                        liked: App.likes.currentLiked
                        signedOut: App.likes.currentSignedOut
                        key: App.likes.currentKey
                        size: 18
                        color: Kit.pal.darkTextStrong
                        tint: Kit.pal.likeRedBright
                        onWanted: App.likes.wantCurrent()
                        onToggleAsked: App.likes.toggleCurrent()
                    }
                    T.AbstractButton {
                        id: next
                        objectName: "home-radio-next"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: heroState.frontIsRadio
                        width: 36
                        height: 36
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        Accessible.name: Kit.T("Next", Kit.language)
                        Accessible.role: Accessible.Button
                        scale: nextPress.value

                        MotionValue {
                            id: nextPress
                            duration: 150
                            ease: [0.33, 1, 0.68, 1]
                            target: next.pressed && !Kit.reduceMotion ? 0.92 : 1
                        }
                        PlainTip {
                            visible: next.hovered && next.Window.window !== null
                            delay: 600
                            text: Kit.T("Next", Kit.language)
                        }
                        background: Rectangle {
                            radius: 18
                            color: next.hovered ? Kit.pal.glassStroke : Kit.pal.glassFaint
                        }
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                width: 15
                                height: 15
                                name: "skip-forward"
                                color: "white"
                            }
                        }
                        onClicked: heroState.next()
                    }
                }
            }

            RadioSwipeDeck {
                Layout.preferredWidth: 316
                Layout.preferredHeight: 254
                Layout.minimumWidth: 316
                hero: heroState
                motion: heroMotion
            }
        }
    }
}
