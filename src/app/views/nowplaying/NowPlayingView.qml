pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The view inside the layer: a dark ground that fades in over the first 35 %
// of the opening, the blurred "bloom" of the artwork in its tint, and the body.
Rectangle {
    id: view
    objectName: "nowPlaying"

    readonly property bool morphing: App.nowPlaying.t < 1 && !App.nowPlaying.still
    readonly property rect from: NpViews.fromRect(App.nowPlaying.from, width, height)

    color: Qt.rgba(Kit.pal.nowPlayingGround.r, Kit.pal.nowPlayingGround.g, Kit.pal.nowPlayingGround.b, morphing ? NpViews.smooth(App.nowPlaying.t / 0.35) : 1)

    NpViewState { id: viewState; objectName: "viewState" }
    HoverHandler { id: hover }

    Backdrop {
        id: bloom
        objectName: "bloom"
        anchors.fill: parent
        cache: App.artCache
        source: viewState.backdropKey
        tint: viewState.tint
        playing: App.ps.playing
        reducedMotion: Kit.reduceMotion
        opacity: view.morphing ? NpViews.smooth(2 * (App.nowPlaying.t - 0.05)) : 1
        readonly property real grow: view.morphing ? 1 + 0.3 * (1 - Math.max(0, Math.min(1, App.nowPlaying.t))) : 1
        transform: Scale {
            origin.x: view.width * Math.max(0, Math.min(1, (view.from.x + view.from.width / 2) / Math.max(view.width, 1)))
            origin.y: view.height * Math.max(0, Math.min(1, (view.from.y + view.from.height / 2) / Math.max(view.height, 1)))
            xScale: bloom.grow
            yScale: bloom.grow
        }
    }

    NowPlayingBody {
        anchors.fill: parent
        art: viewState
        hovered: hover.hovered
        backdrop: bloom
    }
}
