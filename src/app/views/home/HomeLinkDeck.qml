pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// Two sections of links as one deck: two rows of picture cards, any of
// which opens in place to a large card while the others shrink into one
// row below it. A card opens its browse page; Escape closes the open card.
Column {
    id: deck

    // The feed's row: its cards (both sections' links in order) and the two
    // sections (title, linkCount).
    // The feed's loader hands it on; a test sets it.
    property var rowData: parent ? parent.rowData : null  // qmllint disable
    readonly property var links: rowData ? rowData.cards : []
    readonly property int nTop: rowData && rowData.leftSection ? rowData.leftSection.linkCount : 0
    readonly property int nBottom: links.length - nTop
    readonly property string topTitle: rowData && rowData.leftSection ? rowData.leftSection.title : ""
    readonly property string bottomTitle: rowData && rowData.rightSection ? rowData.rightSection.title : ""
    // The content width, read live.
    readonly property real contentW: LinkDeckLayout.contentWidth(Window.width)
    // −1, or the card open.
    property int openIndex: -1
    readonly property bool takesEscape: openIndex >= 0 && !App.shell.overlayOpen

    // The root's Escape, asked first while this deck offers to take it.
    function takeEscape() {
        if (deck.openIndex < 0)
            return false
        deck.openIndex = -1
        return true
    }

    objectName: "home-link-deck"
    width: parent ? parent.width : 0
    visible: links.length > 0
    leftPadding: 12
    rightPadding: 12
    bottomPadding: 24
    spacing: 12

    // The decks hold the taker weakly, so a deck that goes needs no
    // withdrawal; at the program's end the singleton may be gone first.
    onTakesEscapeChanged: {
        if (takesEscape)
            HomeDecks.offerEscape(deck)
        else
            HomeDecks.withdrawEscape(deck)
    }

    Row {
        spacing: 8
        visible: deck.links.length > 0
        Text {
            visible: deck.topTitle !== ""
            text: deck.topTitle
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.leadLarge
            font.weight: 600
            color: Kit.pal.text
        }
        Text {
            visible: deck.topTitle !== "" && deck.bottomTitle !== ""
            text: "·"
            font.pixelSize: Kit.type.lead
            font.weight: 600
            color: Kit.pal.faint
        }
        Text {
            visible: deck.bottomTitle !== ""
            text: deck.bottomTitle
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.leadLarge
            font.weight: 600
            color: Kit.pal.text
        }
    }

    Item {
        id: stage
        objectName: "deck-stage"
        width: deck.width - 24
        height: deck.links.length > 0 ? 332 : 0

        Repeater {
            model: deck.links

            Item {
                id: card
                required property var modelData
                required property int index
                readonly property bool inTop: index < deck.nTop
                readonly property bool open: deck.openIndex === index
                readonly property bool compact: deck.openIndex >= 0 && deck.openIndex !== index
                readonly property var slot: LinkDeckLayout.slot(index, deck.nTop, deck.nBottom, deck.openIndex)

                objectName: modelData.page
                x: fx.value * deck.contentW + gx.value
                y: sy.value
                width: Math.max(40, fw.value * deck.contentW + gw.value)
                height: Math.max(40, sh.value)
                z: open ? 20 : hover.hovered ? 15 : 10

                MotionValue { id: fx; motion: "deckSpring"; target: card.slot.fx }
                MotionValue { id: fw; motion: "deckSpring"; target: card.slot.fw }
                MotionValue { id: gx; motion: "deckSpring"; target: card.slot.gx }
                MotionValue { id: gw; motion: "deckSpring"; target: card.slot.gw }
                MotionValue { id: sy; motion: "deckSpring"; target: card.slot.y }
                MotionValue { id: sh; motion: "deckSpring"; target: card.slot.h }
                MotionValue {
                    id: shade
                    duration: 240
                    ease: [0.22, 1, 0.36, 1]
                    target: card.open ? 2 : hover.hovered ? 1 : 0
                }
                HoverHandler {
                    id: hover
                }

                FadingShadow {
                    anchors.fill: parent
                    looks: [{ inset: 6, y: 4, blur: 7 }, { inset: 8, y: 10, blur: 12 }, { inset: 10, y: 16, blur: 18 }]
                    level: shade.value
                    corner: 22
                    samples: 25
                    color: Kit.pal.cardShade
                }

                T.AbstractButton {
                    id: body
                    objectName: "body"
                    anchors.fill: parent
                    padding: 0
                    focusPolicy: Qt.NoFocus
                    Accessible.name: card.modelData.title
                    Accessible.role: Accessible.Button
                    scale: press.value

                    MotionValue {
                        id: press
                        duration: 240
                        ease: [0.22, 1, 0.36, 1]
                        target: body.pressed ? 0.988 : 1
                    }

                    // The piece carries ids, so it is made at once, not deferred.
                    contentItem: Item {  // qmllint disable
                        RoundClip {
                            anchors.fill: parent
                            radius: 22
                            contentWidth: width
                            contentHeight: height
                            Item {
                                anchors.fill: parent
                                scale: zoom.value
                                MotionValue {
                                    id: zoom
                                    duration: 240
                                    ease: [0.22, 1, 0.36, 1]
                                    target: hover.hovered ? 1.035 : 1
                                }
                                CoverFillFallback {
                                    source: card.modelData.image
                                    title: card.modelData.title
                                    px: 600
                                    radius: 0
                                }
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 22
                            gradient: Gradient {
                                GradientStop { position: 0; color: Kit.pal.linkShadeTop }
                                GradientStop { position: 0.45; color: Kit.pal.linkShadeMid }
                                GradientStop { position: 1; color: Kit.pal.linkShadeBottom }
                            }
                            border.width: 1
                            border.color: Kit.pal.coverRim
                        }
                        Row {
                            x: 16
                            y: 14
                            spacing: 8
                            Rectangle {
                                readonly property real side: card.open ? 36 : card.compact ? 26 : 30
                                width: side
                                height: side
                                radius: card.open ? 12 : card.compact ? 8 : 10
                                color: Kit.pal.darkTrack
                                border.width: 1
                                border.color: Kit.pal.glass
                                Icon {
                                    objectName: "deck-icon"
                                    anchors.centerIn: parent
                                    width: card.open ? 18 : card.compact ? 13 : 15
                                    height: width
                                    name: LinkDeckLayout.icon(card.inTop, card.inTop ? card.index : card.index - deck.nTop)
                                    color: "white"
                                }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                readonly property string section: card.inTop ? deck.topTitle : deck.bottomTitle
                                visible: !card.compact && section !== ""
                                text: section
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                font.pixelSize: Kit.type.small
                                font.weight: 600
                                color: Kit.pal.deckTitle
                            }
                        }
                        Row {
                            x: 16
                            width: parent.width - 32
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 14
                            spacing: 12
                            Column {
                                width: parent.width - (pill.visible ? pill.width + parent.spacing : 0)
                                anchors.bottom: parent.bottom
                                spacing: 3
                                Text {
                                    objectName: "deck-title"
                                    width: parent.width
                                    text: card.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: card.open ? Kit.type.heading : card.compact ? Kit.type.bodyLarge : Kit.type.subtitle
                                    font.weight: 700
                                    font.letterSpacing: -0.3
                                    color: "white"
                                }
                                Text {
                                    width: parent.width
                                    visible: text !== ""
                                    text: card.modelData.subtitle
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: card.open ? Kit.type.body : card.compact ? Kit.type.meta : Kit.type.small
                                    color: Kit.pal.deckSubtitle
                                }
                            }
                            Rectangle {
                                id: pill
                                anchors.bottom: parent.bottom
                                visible: card.open
                                width: pillRow.implicitWidth + 24
                                height: 30
                                radius: 15
                                color: Kit.pal.glassRaised
                                border.width: 1
                                border.color: Kit.pal.glassStroke
                                Row {
                                    id: pillRow
                                    anchors.centerIn: parent
                                    spacing: 5
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: Kit.T("Open", Kit.language)
                                        font.pixelSize: Kit.type.small
                                        font.weight: 600
                                        color: "white"
                                    }
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 12
                                        height: 12
                                        name: "arrow-right"
                                        color: "white"
                                    }
                                }
                            }
                        }
                    }

                    onClicked: {
                        if (card.compact)
                            deck.openIndex = card.index
                        else
                            App.browses.openBrowse(card.modelData.page)
                    }
                }

                T.AbstractButton {
                    id: expand
                    objectName: "expand"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 12
                    width: 28
                    height: 28
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.name: (card.open ? Kit.T("Close", Kit.language) : Kit.T("More", Kit.language)) + " " + card.modelData.title
                    Accessible.role: Accessible.Button
                    scale: expandPress.value

                    MotionValue {
                        id: expandPress
                        duration: 150
                        target: expand.pressed && !Kit.reduceMotion ? 0.92 : 1
                    }
                    background: Rectangle {
                        radius: 14
                        color: expand.hovered ? Kit.pal.glassHover : Kit.pal.glass
                        border.width: 1
                        border.color: Kit.pal.glassEdge
                    }
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            width: card.open ? 13 : 14
                            height: width
                            name: card.open ? "x" : "more-horizontal"
                            color: "white"
                        }
                    }
                    onClicked: deck.openIndex = card.open ? -1 : card.index
                }
            }
        }
    }
}
