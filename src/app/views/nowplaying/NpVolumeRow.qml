import QtQuick
import Vozo

// The now-playing view's volume row: the kit's row over the application's
// volume.
VolumeRow {
    level: App.volume
    glyph: PlayerViews.volumeIcon(App.volume)
    onMoved: level => App.volume = level
    onMuteClicked: PlayerViews.toggleMute()
}
