import QtQuick
import QtQuick.Layouts
import Vozo

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The stage layout: the tabs with the stage style button, then, for the
// loaded track, the full-width lyrics stage over the stage bar.
Item {
    id: root
    objectName: "stageLayout"

    required property NpViewState art
    property real reveal: 1

    PaneTabs {
        windowWidth: root.width
        reveal: root.reveal
        StageStyleButton {}
    }

    Loader {
        id: perTrack
        anchors.fill: parent
        anchors.topMargin: 46
        readonly property string track: App.ps.hasTrack ? NpViews.paneKey : ""
        onTrackChanged: {
            sourceComponent = undefined
            if (App.ps.hasTrack) sourceComponent = content
        }
        Component.onCompleted: if (App.ps.hasTrack) sourceComponent = content
    }

    Component {
        id: content
        ColumnLayout {
            spacing: 0
            StagePane {
                glow: root.art.lightTint  // qmllint disable unqualified
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 48
                Layout.rightMargin: 48
                Layout.topMargin: 46
                Layout.bottomMargin: 16
            }
            StageBar {
                Layout.fillWidth: true
                art: root.art  // qmllint disable unqualified
            }
        }
    }
}
