pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vozo

// The player bar's volume button and the popover it opens: a vertical
// slider over the mute button on frosted glass.
PlaybarButton {
    id: root

    property color iconColor: "white"
    // The layer the popover's glass blurs: by default the button's topmost
    // item in the window, which never holds the popover (popovers live in
    // the window's overlay).
    property Item backdrop: {
        let i = root
        while (i.parent && i.parent !== root.Window.contentItem) i = i.parent
        return i
    }
    objectName: "volume-button"
    glyph: PlayerViews.volumeIcon(App.volume)
    glyphSize: 16
    color: root.iconColor
    label: Kit.T("Volume", Kit.language)
    onClicked: PlayerViews.volumeOpen = !PlayerViews.volumeOpen
    WheelHandler {
        onWheel: (e) => { PlayerViews.scrollVolume(e.pixelDelta, e.angleDelta); e.accepted = true }
    }

    Popup {
        id: pop
        objectName: "volume-popover"
        parent: root
        width: 44
        height: 174
        padding: 0
        // Above with a gap of 10, left edges aligned; below when only
        // there is room. The side is taken from where the button stands as
        // the popover opens: a place read earlier may be from before the
        // bar slid in. The margins keep it inside the window whatever moves.
        property bool below: false
        function chooseSide() {
            const origin = root.mapToItem(null, 0, 0)
            below = origin.y - 10 - height < 0 && root.Window.height - (origin.y + root.height) > origin.y
        }
        onAboutToShow: chooseSide()
        margins: 6
        y: below ? root.height + 10 : -height - 10
        x: 0
        visible: PlayerViews.volumeOpen
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        onClosed: PlayerViews.volumeOpen = false
        background: Item {
            RectangularGlow {
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.bottomMargin: -6
                glowRadius: 9
                cornerRadius: 22 + 9
                color: Kit.pal.popupShadow
            }
            BackdropBlur {
                objectName: "volume-glass"
                anchors.fill: parent
                source: pop.visible ? root.backdrop : null
                radius: 24
                cornerRadius: 22
            }
            FrostedCapsule { anchors.fill: parent }
        }
        // The piece carries ids, so it is made at once, not deferred.
        contentItem: Item {  // qmllint disable
            WheelHandler {
                onWheel: (e) => { PlayerViews.scrollVolume(e.pixelDelta, e.angleDelta); e.accepted = true }
            }
            Column {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Slider {
                    id: slider
                    objectName: "volume"
                    orientation: Qt.Vertical
                    width: 40
                    height: 114
                    from: 0; to: 1; stepSize: 0.01
                    value: App.volume
                    // Only while shown: a closed popover's slider sits in no
                    // window, and holding focus there breaks the window's teardown.
                    focus: pop.visible
                    Accessible.name: Kit.T("Volume", Kit.language)
                    onMoved: App.volume = value
                    background: VolumeItem {
                        vertical: true
                        level: App.volume
                        pressed: slider.pressed
                    }
                    handle: Item {}
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    WheelHandler {
                        onWheel: (e) => { PlayerViews.scrollVolume(e.pixelDelta, e.angleDelta); e.accepted = true }
                    }
                }
                CircleButton {
                    id: mute
                    objectName: "volume-mute"
                    anchors.horizontalCenter: parent.horizontalCenter
                    implicitWidth: 34; implicitHeight: 34
                    pressedScale: 0.9
                    focusPolicy: Qt.NoFocus
                    label: Kit.T("Mute", Kit.language)
                    onClicked: PlayerViews.toggleMute()
                    background: Rectangle {
                        radius: 17
                        color: mute.hovered ? Kit.pal.darkHoverStrong : "transparent"
                        Behavior on color { ColorAnimation { duration: 140 } }
                    }
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            width: 16; height: 16
                            name: PlayerViews.volumeIcon(App.volume)
                            color: Kit.pal.barGlyph
                        }
                    }
                }
            }
        }
        onOpened: slider.forceActiveFocus()
    }
}
