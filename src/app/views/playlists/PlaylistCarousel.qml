import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// Playlists on a ring of large covers: the front one flat and lifted, its
// neighbours pushed aside, shrunk, lowered and faded; under the stage the
// front playlist's title and menu, and dots (or a counter) to jump. The
// covers' poses follow the motion's position on every frame; only covers
// within reach of the front are built.
Column {
    id: carousel

    // "mine" or "saved".
    property string key
    // Items of pl (a playlist record), play, shuffle, open, extraMenu.
    property var items: []
    // The object and int property holding the index.
    property QtObject indexTarget
    property string indexProperty
    readonly property alias motion: ring

    readonly property int count: items.length
    readonly property real coverSize: CarouselSizes.coverSize(Window.width, Window.height)
    readonly property real range: CarouselSizes.rangeOf(count)
    readonly property var frontItem: count > 0 ? items[ring.front] : null

    // A translated format with its %s and %d filled in order.
    function format(f: string, args: var): string {
        let i = 0
        return f.replace(/%[sd]/g, () => String(args[i++]))
    }
    function fillMenu(entry: var, menu: var) {
        if (entry.play)
            menu.addEntry(Kit.T("Play", Kit.language), entry.play)
        if (entry.shuffle)
            menu.addEntry(Kit.T("Shuffle", Kit.language), entry.shuffle)
        if (entry.open)
            menu.addEntry(Kit.T("Open", Kit.language), entry.open)
        if (entry.extraMenu) {
            if (menu.count > 0)
                menu.addSeparator()
            entry.extraMenu(menu)
        }
    }

    objectName: "carousel-" + key
    width: parent ? parent.width : 0
    spacing: 18

    CarouselMotion {
        id: ring
        objectName: "carouselMotion"
        target: carousel.indexTarget
        property: carousel.indexProperty
        count: carousel.count
        maxStep: 2
        width: 190
    }

    // Loaded covers and delegates read ids unbound.
    // qmllint disable unqualified
    CarouselStage {
        id: stage
        objectName: "stage"
        motion: ring
        width: carousel.width
        height: carousel.coverSize + 56

        Repeater {
            model: carousel.count

            Loader {
                id: slot
                required property int index
            // Siblings stack by the slots' order, so the slot carries the pose's.
            z: item ? item.z : 0  // qmllint disable
            // qmllint disable unqualified
                // Within reach of the front; the rest are not built.
                active: Math.abs(ring.delta(index, ring.position)) <= carousel.range + 0.05
                // Qt 6.4's Loader refuses a bound component: the cover reads
                // the slot and the carousel unbound.
                sourceComponent: Item {
                    id: cover
                    readonly property var entry: carousel.items[slot.index]
                    readonly property bool active: ring.front === slot.index
                    readonly property bool lifted: active && (hover.hovered || (playLoader.item !== null && playLoader.item.hovered))  // qmllint disable
                    // qmllint disable unqualified

                    objectName: entry.pl.id
                    x: Math.max(0, (stage.width - carousel.coverSize) / 2)
                    y: 20
                    width: carousel.coverSize
                    height: carousel.coverSize
                    z: pose.z
                    opacity: pose.opacity
                    scale: pose.scale * (lifted ? 1.018 : 1)
                    transform: Translate {
                        x: pose.x
                        y: pose.y - (cover.lifted ? 3 : 0)
                    }

                    CoverflowPose {
                        id: pose
                        delta: ring.delta(slot.index, ring.position)
                        size: carousel.coverSize
                        range: carousel.range
                    }
                    HoverHandler {
                        id: hover
                    }
                    // The shadow by state: resting, in front, in front and lifted.
                    MotionValue {
                        id: shade
                        duration: 240
                        ease: [0.22, 1, 0.36, 1]
                        target: cover.lifted ? 2 : cover.active ? 1 : 0
                    }

                    T.AbstractButton {
                        id: face
                        objectName: "cover"
                        anchors.fill: parent
                        padding: 0
                        hoverEnabled: true
                        Accessible.name: cover.entry.pl.name
                        Accessible.role: Accessible.Button
                        scale: press.value

                        MotionValue {
                            id: press
                            duration: 240
                            ease: [0.22, 1, 0.36, 1]
                            target: face.pressed ? 0.985 : 1
                        }

                        // The piece carries ids, so it is made at once, not deferred.
                        background: Item {  // qmllint disable
                            // qmllint disable unqualified
                            // A negative spread: the shadow's shape is the
                            // cover shrunk on every side.
                            FadingShadow {
                                anchors.fill: parent
                                looks: [{ inset: 6, y: 10, blur: 12 }, { inset: 8, y: 18, blur: 21 }, { inset: 8, y: 24, blur: 25 }]
                                level: shade.value
                                corner: 20
                                samples: 33
                                color: Kit.pal.cardShade
                                // The cover hides the shadow's middle, unless it is fading.
                                covered: pose.opacity >= 1 ? 20 : -1
                            }
                        }
                        contentItem: Item {
                            CoverFillFallback {
                                source: cover.entry.pl.imageUrl
                                title: cover.entry.pl.name
                                px: 600
                                radius: 20
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 20
                                color: "transparent"
                                border.width: 1
                                border.color: Kit.pal.coverRim
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 20
                            color: "transparent"
                            border.width: 2
                            border.color: Kit.pal.accent
                            visible: face.visualFocus
                        }

                        onClicked: {
                            if (ring.consumeDragClick())
                                return
                            if (cover.active) {
                                if (cover.entry.open)
                                    cover.entry.open()
                            } else {
                                ring.focus(slot.index)
                            }
                        }
                    }

                    // The play button is made the first time the cover
                    // lifts, and kept: most covers pass through the ring
                    // without showing it, and its shadow's blur costs more to
                    // make than the rest of the cover.
                    property bool playWanted: false
                    onLiftedChanged: if (lifted) playWanted = true
                    Loader {
                        id: playLoader
                        anchors.fill: parent
                        active: !!cover.entry.play && cover.playWanted
                        sourceComponent: Item {
                            id: playHolder
                            property alias hovered: playButton.hovered
                            // Made hidden, so that the first lift fades it in
                            // as the later ones do.
                            property bool made: false
                            Component.onCompleted: made = true
                            CoverPlayButton {
                                id: playButton
                                objectName: "play"
                                anchors.rightMargin: 14
                                anchors.bottomMargin: 14
                                shown: playHolder.made && cover.lifted
                                title: cover.entry.pl.name
                                onPlay: cover.entry.play()
                            }
                        }
                    }

                    // The menu is made at the first secondary click: made
                    // with the cover, a whole menu with its list was built
                    // for every cover the ring brings in.
                    property CoverMenu menu: null
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: {
                            if (!cover.menu)
                                cover.menu = menuMaker.createObject(cover) as CoverMenu
                            cover.menu.popup()
                        }
                    }
                    Component {
                        id: menuMaker
                        CoverMenu {
                            filler: m => carousel.fillMenu(cover.entry, m)
                        }
                    }
                }
            }
        }
    }

    // The front playlist's title, menu and subtitle; it follows the index,
    // so during a drag it keeps the one that was in front at the press.
    Column {
        objectName: "active-meta"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, carousel.width)
        spacing: 4
        visible: carousel.frontItem !== null

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6

            T.AbstractButton {
                id: titleButton
                objectName: "active-title"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(400, titleText.implicitWidth)
                implicitHeight: titleText.implicitHeight
                padding: 0
                hoverEnabled: true
                text: carousel.frontItem ? carousel.frontItem.pl.name : ""
                Accessible.name: text
                Accessible.role: Accessible.Button
                opacity: titleFade.value

                MotionValue {
                    id: titleFade
                    duration: 150
                    ease: [0.33, 1, 0.68, 1]
                    target: titleButton.hovered ? 0.72 : 1
                }

                // The piece carries ids, so it is made at once, not deferred.
                contentItem: Text {  // qmllint disable
                    // qmllint disable unqualified
                    id: titleText
                    text: titleButton.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Kit.type.subtitle
                    font.weight: 600
                    color: Kit.pal.cardTitle
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -2
                    radius: 4
                    color: "transparent"
                    border.width: 2
                    border.color: Kit.pal.accent
                    visible: titleButton.visualFocus
                }

                onClicked: if (carousel.frontItem && carousel.frontItem.open) carousel.frontItem.open()
            }
            CoverMoreButton {
                objectName: "active-more"
                anchors.verticalCenter: parent.verticalCenter
                size: 24
                radius: 6
                filler: m => carousel.fillMenu(carousel.frontItem, m)
            }
        }
        Text {
            objectName: "active-subtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            visible: text !== ""
            text: carousel.frontItem ? Kit.playlistLine(carousel.frontItem.pl) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Kit.type.body
            font.weight: 400
            color: Kit.pal.cardSubtitle
        }
    }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: carousel.count > 12 ? counter.implicitWidth : dots.implicitWidth
        height: 2 + (carousel.count > 12 ? counter.implicitHeight : 6)

        Text {
            id: counter
            objectName: "counter"
            y: 2
            visible: carousel.count > 12
            text: carousel.format(Kit.T("%d / %d", Kit.language), [ring.front + 1, carousel.count])
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            color: Kit.pal.muted
        }

        Row {
            id: dots
            objectName: "dots"
            y: 2
            visible: carousel.count <= 12
            spacing: 6

            Repeater {
                model: carousel.count <= 12 ? carousel.count : 0

                T.AbstractButton {
                    id: dot
                    required property int index
                    readonly property bool current: ring.front === index
                    readonly property string name: carousel.items[index].pl.name
                    objectName: "dot-" + index
                    width: grow.value
                    height: 6
                    padding: 0
                    hoverEnabled: true
                    Accessible.name: carousel.format(Kit.T("%s %d", Kit.language), [name, index + 1])
                    Accessible.role: Accessible.Button

                    PlainTip {
                        visible: dot.hovered && dot.Window.window !== null
                        delay: 600
                        text: dot.name
                    }

                    MotionValue {
                        id: grow
                        duration: 220
                        ease: [0.22, 1, 0.36, 1]
                        target: dot.current ? 18 : 6
                    }
                    MotionValue {
                        id: fill
                        duration: 220
                        ease: [0.22, 1, 0.36, 1]
                        target: dot.current ? Kit.pal.text : dot.hovered ? Kit.pal.muted : Kit.pal.line
                    }

                    background: Rectangle {
                        radius: 3
                        color: fill.value
                        border.width: dot.visualFocus ? 1 : 0
                        border.color: Kit.pal.accent
                    }

                    onClicked: ring.focus(index)
                }
            }
        }
    }
    // qmllint enable unqualified
}
