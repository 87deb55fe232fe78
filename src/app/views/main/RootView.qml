import QtQuick
import Vozo
import Vozo.Kit

// The window's content, bottom to top: the main box (page, header, player
// bar), the peek drawer, the now-playing layer, then the dialogs. Each layer
// comes from its own view through App's registry, built when first asked for.
ThemeRoot {
    id: root
    objectName: "rootView"
    background: Rectangle { color: Kit.pal.sidebar }

    // The now-playing view is asked to be open over a loaded track.
    readonly property bool shown: App.nowPlaying.open && App.ps.hasTrack
    onShownChanged: App.nowPlaying.shown = shown
    // The layer covers the window and rests: the main box costs nothing then.
    readonly property bool atRest: shown && App.nowPlaying.t >= 1 && App.nowPlaying.shift === 0 && !App.nowPlaying.held

    // Space reaching the root, when no shortcut took it.
    focus: true
    Keys.onPressed: event => shortcuts.spaceKey(event)
    PlaybackClock {
        running: App.ps.playing && App.ps.ready
    }
    // Rows built with the view asked for their likes; ask in one batch.
    Component.onCompleted: App.pageLoads.askLikes()

    // Secondary windows hear only of real changes of the player.
    Connections {
        target: App.ps
        function onRevChanged() { App.shell.syncWindows() }
    }

    // A dialog whose frosted picture of the page hides all of it: the page
    // is left out of the window's frames until it shows through again.
    readonly property bool covered: (detailSlot.item as Item)?.covers === true || (installSlot.item as Item)?.covers === true  // qmllint disable

    Loader {
        id: mainBox
        objectName: "mainBox"
        anchors.fill: parent
        active: !root.atRest
        opacity: root.covered ? 0 : 1
        sourceComponent: mainComponent
        onLoaded: App.timelineMark("main-box")
    }

    LayerSlot {
        name: "peek"
        anchors.fill: parent
        wanted: App.peek.open
        // Building the drawer and its body held the click's frame.
        resident: true
    }
    // Built when now playing is asked for, and let go once it has stayed
    // closed a few seconds: it is the heaviest layer (its backdrop, panes and
    // their textures), and a quick reopening still finds it in place.
    Loader {
        id: nowPlayingSlot
        objectName: "nowPlayingSlot"
        anchors.fill: parent
        active: App.nowPlaying.open
        source: App.router.layerOf("nowPlaying")
        Connections {
            target: App.nowPlaying
            function onOpenChanged() {
                if (App.nowPlaying.open) {
                    npDrop.stop()
                    nowPlayingSlot.active = true
                } else {
                    npDrop.restart()
                }
            }
        }
        Timer {
            id: npDrop
            interval: 4000
            onTriggered: {
                if (App.nowPlaying.open)
                    return
                // Still sliding away: wait until it is out of sight.
                if (App.nowPlaying.t > 0)
                    restart()
                else
                    nowPlayingSlot.active = false
            }
        }
        onLoaded: {
            App.timelineMark("layer-nowPlaying")
            if ("shown" in item)
                item.shown = Qt.binding(() => root.shown)
        }
    }
    LayerSlot {
        name: "search"
        anchors.fill: parent
        wanted: App.shell.searchOpen
    }
    LayerSlot {
        name: "signIn"
        anchors.fill: parent
        wanted: Accounts.dialog.open
    }
    LayerSlot {
        id: detailSlot
        name: "pluginDetail"
        anchors.fill: parent
        wanted: App.pluginDetail.open
        // Its first opening builds a body of many controls in one frame.
        ahead: true
        alsoAhead: ["InstalledDetailContent.qml", "CommunityDetailContent.qml", "SettingTextField.qml",
            "SettingSwitch.qml", "SettingPassword.qml", "SettingChoice.qml", "SettingButtons.qml", "SettingLink.qml"]
    }
    LayerSlot {
        id: installSlot
        name: "install"
        anchors.fill: parent
        wanted: App.pluginInstaller.open || App.pluginInstaller.removeAsking
        ahead: true
    }
    LayerSlot {
        name: "naming"
        anchors.fill: parent
        wanted: App.playlistEdits.namingOpen
    }
    LayerSlot {
        name: "deleting"
        anchors.fill: parent
        wanted: App.playlistEdits.deletingOpen
    }

    Shortcuts {
        id: shortcuts
        anchors.fill: parent
        z: 11
    }

    ToastHost {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 112
        z: 10
    }

    Component {
        id: mainComponent

        Item {
            Item {
                id: main
                objectName: "main"
                anchors.fill: parent
                clip: App.peek.open
                Accessible.ignored: App.peek.open

                // The page behind an open peek drawer: dimmed, shifted, scaled
                // and rounded, both ways over 280 ms easing out.
                MotionValue {
                    id: peekLook
                    duration: 280
                    ease: [0.215, 0.61, 0.355, 1]
                    target: App.peek.open ? 1 : 0
                }
                readonly property real look: Number(peekLook.value)
                // The corners are cut by the rounding below, not drawn by the
                // page: a corner drawn inside would redraw the page every frame.
                readonly property real radius: 16 * look
                opacity: 1 - 0.28 * look
                scale: 1 - 0.035 * look
                transform: Translate { x: -18 * main.look }

                Rectangle {
                    anchors.fill: parent
                    color: Kit.pal.bg
                }

                // Room left below the page, for the player bar.
                readonly property real margin: {
                    const page = App.router.page
                    return page === Pages.Home || page === Pages.Playlists || page === Pages.Stations
                        || page === Pages.Shows || page === Pages.Plugins ? 48 : 32
                }
                // A page that scrolls itself reports its list, which the window's
                // scroller never sees move.
                // Read off an item whose own type qmllint cannot see.
                readonly property Flickable ownList: ownScroll && page.item.scroller instanceof Flickable ? page.item.scroller : null  // qmllint disable
                readonly property real below: ownList !== null
                    ? ownList.originY + ownList.contentHeight + ownList.bottomMargin - ownList.height - ownList.contentY
                    : pageScroll.contentHeight - pageScroll.height - pageScroll.contentY
                readonly property bool under: below > margin + 0.5
                onUnderChanged: App.shell.underBottom = under

                // A page with its own scroller (a song list) keeps the offset
                // itself; the page scroll then stays at the top.
                // Read off an item whose own type qmllint cannot see.
                readonly property bool ownScroll: page.item !== null && page.item.ownScroll === true  // qmllint disable
                // A page that starts scrolling itself (the home feed landing) sits at the top.
                onOwnScrollChanged: if (ownScroll) pageScroll.contentY = 0
                function rebuild() {
                    page.source = ""
                    if (App.router.takeScrollReset())
                        App.router.pageScroll = 0
                    page.source = App.router.pageOf(App.router.page)
                    pageScroll.contentY = ownScroll ? 0 : App.router.pageScroll
                }
                Component.onCompleted: {
                    rebuild()
                    App.shell.underBottom = under
                }
                Connections {
                    target: App.router
                    function onRouteChanged() { main.rebuild() }
                }

                Flickable {
                    id: pageScroll
                    objectName: "pageScroll"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: page.item ? (page.item as Item).implicitHeight : height
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: !main.ownScroll
                    onContentYChanged: if (!main.ownScroll) App.router.pageScroll = contentY

                    Loader {
                        id: page
                        objectName: "content"
                        width: pageScroll.width
                        height: main.ownScroll ? pageScroll.height : implicitHeight
                        onLoaded: App.timelineMark("page-" + App.router.page)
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
                        text: App.sources.current ? App.sources.current.name : ""
                        textFormat: Text.PlainText
                        color: Kit.pal.text
                        font.pixelSize: Kit.type.title
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "playerLine"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        color: Kit.pal.muted
                        font.pixelSize: Kit.type.lead
                        text: {
                            const ps = App.ps
                            if (!ps.hasTrack)
                                return Kit.T("Nothing playing", Kit.language)
                            const who = ps.artists.length > 0 ? ps.title + " · " + ps.artists : ps.title
                            if (ps.err.length > 0)
                                return who + " — " + ps.err
                            return (ps.loading ? "… " : ps.playing ? "▶ " : "❚❚ ") + who
                        }
                    }
                }

                FloatingHeader {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    page: pageScroll
                }
                Loader {
                    objectName: "playerBarSlot"
                    anchors.fill: parent
                    // Qt 6.4's Loader refuses a bound component: the bar reads ids unbound.
                    sourceComponent: PlayerBar { covered: root.atRest; npT: App.nowPlaying.t; backdrop: pageScroll }  // qmllint disable unqualified
                    onLoaded: App.timelineMark("player-bar")
                }
            }
            // While receded the page is drawn once into a texture that each
            // frame of the slide only fades, scales and rounds: the page
            // itself stands still, and drawing all of it every frame is
            // what a software rasteriser cannot keep up with. The texture
            // and its rounding stay made, hidden while the page is at rest:
            // made for each opening, as a layer does, they held its frame.
            // They read the page unbound: a bound file's page would be a
            // bound component, which Qt 6.4's Loader refuses.
            // qmllint disable unqualified
            ShaderEffectSource {
                id: pageTexture
                anchors.fill: main
                visible: false
                sourceItem: main
                hideSource: main.look > 0
                live: main.look > 0
                smooth: true
            }
            ShaderEffect {
                objectName: "mainRounding"
                anchors.fill: main
                visible: main.look > 0
                opacity: main.opacity
                scale: main.scale
                transform: Translate { x: -18 * main.look }
                property var source: pageTexture
                property size box: Qt.size(width, height)
                property point offset: Qt.point(0, 0)
                property size span: Qt.size(width, height)
                property real radius: main.radius
                fragmentShader: "qrc:/vozo/kit/round_clip.frag.qsb"
            }
            // qmllint enable unqualified
        }
    }
}
