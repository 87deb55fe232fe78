import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// A square artwork tile with a title and subtitle under it. `actions` may
// hold play, shuffle, open (functions) and extraMenu (a function given a
// CoverMenu); a missing action leaves out its control.
Column {
    id: card

    property string title
    property string image
    property string subtitle
    property var actions: ({})
    // The artwork cache; none for the application's.
    property QtObject cache

    // The card is lifted while the pointer is over its artwork or over the
    // play button, which hangs past the artwork's corner.
    // Read off an item whose own type qmllint cannot see.
    readonly property bool shown: artHover.hovered || (playLoader.item !== null && playLoader.item.hovered)  // qmllint disable

    // Fills a menu with the card's actions: Play, Shuffle, Open, then the
    // extra items after a separator.
    function fillMenu(menu) {
        const a = card.actions
        if (a.play)
            menu.addEntry(Kit.T("Play", Kit.language), a.play)
        if (a.shuffle)
            menu.addEntry(Kit.T("Shuffle", Kit.language), a.shuffle)
        if (a.open)
            menu.addEntry(Kit.T("Open", Kit.language), a.open)
        if (a.extraMenu) {
            if (menu.count > 0)
                menu.addSeparator()
            a.extraMenu(menu)
        }
    }

    spacing: 10

    Item {
        id: art
        objectName: "artwork"
        width: card.width
        height: width

        HoverHandler {
            id: artHover
        }

        MotionValue {
            id: lift
            duration: 240
            ease: [0.22, 1, 0.36, 1]
            target: card.shown ? 1 : 0
        }

        T.AbstractButton {
            id: coverButton
            objectName: "cover"
            anchors.fill: parent
            padding: 0
            focusPolicy: Qt.NoFocus
            Accessible.name: card.title
            Accessible.role: Accessible.Button
            scale: press.value
            z: 0

            MotionValue {
                id: press
                duration: 240
                ease: [0.22, 1, 0.36, 1]
                target: coverButton.pressed ? 0.985 : 1 + 0.02 * (card.shown ? 1 : 0)
            }

            // The piece reads the card's ids, so it is made at once, not deferred.
            background: Item {  // qmllint disable
                Loader {
                    anchors.fill: parent
                    active: lift.value > 0
                    // Qt 6.4's Loader refuses a bound component: this one
                    // reads the card's ids unbound.
                    // qmllint disable unqualified
                    sourceComponent: Item {
                        opacity: lift.value
                        BoxShadow {
                            anchors.fill: parent
                            offsetY: 6
                            blur: 16
                            reach: 16
                            corner: 15
                            color: Kit.pal.cardShade
                        }
                        // The box the shadow falls from, under the cover's antialiased edge.
                        Rectangle {
                            anchors.fill: parent
                            radius: 15
                            color: "black"
                        }
                    }
                    // qmllint enable unqualified
                }
            }
            contentItem: Item {
                CoverFillFallback {
                    cache: card.cache
                    source: card.image
                    title: card.title
                    px: 400
                    radius: 15
                }
            }

            onClicked: if (card.actions.open) card.actions.open()
        }

        Loader {
            id: playLoader
            anchors.fill: parent
            active: !!card.actions.play
            z: 1
            // Qt 6.4's Loader refuses a bound component: this one reads the
            // card unbound.
            // qmllint disable unqualified
            sourceComponent: Item {
                property alias hovered: playButton.hovered
                CoverPlayButton {
                    id: playButton
                    objectName: "play"
                    shown: card.shown
                    title: card.title
                    onPlay: card.actions.play()
                }
            }
            // qmllint enable unqualified
        }
    }

    Column {
        width: card.width
        spacing: 3

        T.AbstractButton {
            id: titleButton
            objectName: "title"
            width: parent.width
            implicitHeight: titleText.implicitHeight
            padding: 0
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            opacity: titleFade.value
            Accessible.name: card.title

            MotionValue {
                id: titleFade
                duration: 150
                ease: [0, 0, 0.58, 1]
                target: titleButton.hovered ? 0.72 : 1
            }

            // The piece carries ids, so it is made at once, not deferred.
            contentItem: Text {  // qmllint disable
                id: titleText
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Kit.type.body
                font.weight: 600
                color: Kit.pal.cardTitle
            }

            onClicked: if (card.actions.open) card.actions.open()
        }

        Row {
            width: parent.width
            spacing: 4

            Text {
                objectName: "subtitle"
                width: parent.width - more.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: card.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.type.small
                font.weight: 400
                color: Kit.pal.cardSubtitle
            }
            CoverMoreButton {
                id: more
                objectName: "more"
                size: 22
                radius: 5
                glyphColor: Kit.pal.cardSubtitle
                filler: card.fillMenu
            }
        }
    }

    // A secondary click opens the extra items alone, when there are any; the
    // menu is made at the first such click.
    property CoverMenu extra: null
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: !!card.actions.extraMenu
        onTapped: {
            if (!card.extra)
                card.extra = extraMaker.createObject(card) as CoverMenu
            card.extra.popup()
        }
    }
    Component {
        id: extraMaker
        CoverMenu {
            objectName: "extraMenu"
            // A callback handed in: qmllint cannot know it is one.
            filler: menu => card.actions.extraMenu(menu)  // qmllint disable
        }
    }
}
