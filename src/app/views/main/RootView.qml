import QtQuick
import Vozo

// The window's content, bottom to top: the main box (page, header, player
// bar), the peek drawer, the now-playing layer, then the dialogs. Each layer
// comes from its own view through App's registry and is empty until it lands.
ThemeRoot {
    id: root
    objectName: "rootView"
    background: Rectangle { color: Kit.pal.sidebar }

    // The now-playing view is asked to be open over a loaded track.
    readonly property bool shown: App.nowPlaying && App.ps.hasTrack
    // Driven by the now-playing layer: its openness, drag shift and hold.
    property real npT: 0
    property real npShift: 0
    property bool npHeld: false
    // The layer covers the window and rests: the main box costs nothing then.
    readonly property bool atRest: shown && npT >= 1 && npShift === 0 && !npHeld
    // The one page scroll offset; it outlives the main box.
    property real pageScrollY: 0

    Loader {
        id: mainBox
        anchors.fill: parent
        active: !root.atRest
        sourceComponent: mainComponent
    }

    Loader {
        objectName: "peekSlot"
        anchors.fill: parent
        source: App.layerOf("peek")
    }
    Loader {
        objectName: "nowPlayingSlot"
        anchors.fill: parent
        source: App.layerOf("nowPlaying")
    }
    Repeater {
        model: ["search", "signIn", "pluginDetail", "install", "naming", "deleting"]
        delegate: Loader {
            required property string modelData
            objectName: modelData + "Slot"
            anchors.fill: parent
            source: App.layerOf(modelData)
        }
    }

    ToastHost {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 112
        z: 10
    }

    Component {
        id: mainComponent

        Rectangle {
            id: main
            objectName: "main"
            color: Kit.pal.bg
            clip: App.peekOpen
            Accessible.ignored: App.peekOpen

            // The page behind an open peek drawer: dimmed, shifted, scaled
            // and rounded, both ways over 280 ms easing out.
            Animator {
                id: peekLook
                duration: 280
                ease: [0.215, 0.61, 0.355, 1]
                target: App.peekOpen ? 1 : 0
            }
            readonly property real look: Number(peekLook.value)
            radius: 16 * look
            opacity: 1 - 0.28 * look
            scale: 1 - 0.035 * look
            transform: Translate { x: -18 * main.look }

            // Room left below the page, for the player bar.
            readonly property real margin: [0, 1, 4, 8, 13].indexOf(App.routePage) >= 0 ? 48 : 32
            readonly property bool under: pageScroll.contentHeight - pageScroll.height - pageScroll.contentY > margin + 0.5
            onUnderChanged: App.underBottom = under

            function rebuild() {
                page.source = ""
                if (App.takeScrollReset())
                    root.pageScrollY = 0
                page.source = App.pageOf(App.routePage)
                pageScroll.contentY = root.pageScrollY
            }
            Component.onCompleted: {
                rebuild()
                App.underBottom = under
            }
            Connections {
                target: App
                function onRouteChanged() { main.rebuild() }
            }

            Flickable {
                id: pageScroll
                objectName: "pageScroll"
                anchors.fill: parent
                contentWidth: width
                contentHeight: page.item ? page.item.implicitHeight : height
                boundsBehavior: Flickable.StopAtBounds
                onContentYChanged: root.pageScrollY = contentY

                Loader {
                    id: page
                    objectName: "content"
                    width: pageScroll.width
                }
            }

            // Until the home page lands: the current source and the player.
            Column {
                visible: !page.item
                anchors.centerIn: parent
                spacing: 10

                Text {
                    objectName: "sourceName"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: App.library ? App.library.name : ""
                    textFormat: Text.PlainText
                    color: Kit.pal.text
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "playerLine"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    color: Kit.pal.muted
                    font.pixelSize: 15
                    text: {
                        const ps = App.ps
                        if (!ps.hasTrack)
                            return qsTr("Nothing playing")
                        const who = ps.artists.length > 0 ? ps.title + " · " + ps.artists : ps.title
                        if (ps.err.length > 0)
                            return who + " — " + ps.err
                        return (ps.loading ? "… " : ps.playing ? "▶ " : "❚❚ ") + who
                    }
                }
            }

            Loader {
                objectName: "headerSlot"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                source: App.layerOf("header")
            }
            Loader {
                objectName: "playerBarSlot"
                anchors.fill: parent
                sourceComponent: PlayerBar { covered: root.atRest; npT: root.npT; backdrop: pageScroll }
            }
        }
    }
}
