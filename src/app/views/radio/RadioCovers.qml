import QtQuick
import Vozo

// The covers at the left of the radio card: the next track's cover tilted
// behind, while there is one, and the playing track's in front, which fades
// and grows in with each new track and shrinks a little while paused.
Item {
    id: covers
    objectName: "radioCovers"
    // {id, image} of the radio track and of the track after it; empty for none.
    property var track: ({})
    property var next: ({})
    property bool paused: false
    implicitWidth: 268
    implicitHeight: 232

    Rectangle {
        id: back
        objectName: "backCard"
        visible: covers.track.id !== undefined && covers.next.id !== undefined
        x: 36 + 14
        y: 16
        width: 200
        height: 200
        radius: 14
        opacity: 0.55
        rotation: 6
        color: Kit.pal.darkFillStrong
        // Keyed by the next track: a new one is a new picture.
        readonly property string key: covers.next.id ?? ""
        CoverFillFallback {
            source: covers.next.image ?? ""
            title: back.key
            px: 400
            radius: 14
        }
    }
    Rectangle {
        id: front
        objectName: "frontCard"
        width: 232
        height: 232
        radius: 16
        color: Kit.pal.darkFillStrong
        scale: frontScale.value
        MotionValue {
            id: frontScale
            spring: 600
            bounce: 0.25
            target: covers.paused && covers.track.id !== undefined ? 0.94 : 1
        }
        Repeater {
            // One picture per track: a new track makes a new one, which enters.
            model: covers.track.id !== undefined ? [covers.track] : []
            Item {
                id: pic
                required property var modelData
                anchors.fill: parent
                opacity: enter.value
                scale: 0.92 + 0.08 * enter.value
                MotionValue {
                    id: enter
                    motion: "softSpring"
                    target: 0
                    Component.onCompleted: target = 1
                }
                CoverFillFallback {
                    source: pic.modelData.image
                    title: pic.modelData.name
                    px: 600
                    radius: 16
                }
            }
        }
        Icon {
            objectName: "towerIcon"
            visible: covers.track.id === undefined
            anchors.centerIn: parent
            width: 64
            height: 64
            name: "radio-tower"
            color: Kit.pal.darkTextStrong
        }
    }
}
