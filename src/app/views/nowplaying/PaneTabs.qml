pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The tab row under the title-bar row, at the content's left edge; revealed
// on hover and rising first. Extra items (the stage style button) follow the tabs.
Row {
    id: root

    required property real windowWidth
    property real reveal: 1
    default property alias extra: more.data

    objectName: "tabs"
    x: NpViews.sideX(windowWidth)
    y: 46
    height: 28
    spacing: 6
    opacity: reveal * NpViews.riseOpacity(0, App.nowPlaying.t, App.nowPlaying.still)
    transform: Translate { y: NpViews.riseDrop(0, App.nowPlaying.t, App.nowPlaying.still) }

    Repeater {
        model: NpViews.tabs
        delegate: PaneTab {
            required property var modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            pane: modelData.pane
            label: modelData.label
        }
    }
    Row {
        id: more
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
    }
}
