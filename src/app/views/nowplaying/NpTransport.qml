import QtQuick
import Vozo

// The now-playing views' transport row: the kit's row over the player
// mirror, its presses sent to the player.
Transport {
    shuffle: App.ps.shuffle
    repeat: App.ps.repeat
    playing: App.ps.playing
    shuffleGlyph: PlayerViews.shuffleIcon(App.ps.shuffle)
    repeatGlyph: PlayerViews.repeatIcon(App.ps.repeat)
    onShuffleClicked: PlayerViews.toggleShuffle()
    onPrevClicked: PlayerViews.prev()
    onPlayClicked: PlayerViews.togglePlay()
    onNextClicked: PlayerViews.next()
    onRepeatClicked: PlayerViews.cycleRepeat()
}
