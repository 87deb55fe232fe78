import QtQuick
import Qt5Compat.GraphicalEffects
import Vozo

// Today's day of the month over the colours of a song's artwork: the cover
// of a section opened from the daily card.
Item {
    id: root

    // The album image of the section's first song; empty for none.
    property string image
    property date now: new Date()

    objectName: "dayCover"
    width: 212
    height: 212

    RectangularGlow {
        anchors.fill: parent
        anchors.margins: 10
        anchors.topMargin: 28
        anchors.bottomMargin: -8
        glowRadius: 20
        cornerRadius: 24
        color: Kit.pal.cardShade
    }
    // qmllint disable
    DayCoverPaint {
        id: face
        objectName: "dayCoverFace"
        anchors.fill: parent
        source: root.image !== "" ? root.image + "#600" : ""
        deep: deepValue.value
        mid: midValue.value
    }
    // qmllint enable
    // Fixed cells keep the digits from shifting day to day.
    Row {
        anchors.centerIn: parent
        spacing: -5
        Repeater {
            model: String(root.now.getDate()).split("")
            delegate: Text {
                required property string modelData
                width: 66
                height: 112
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.pixelSize: Kit.type.numeral
                font.weight: 800
                lineHeight: 1
                color: "white"
            }
        }
    }
    // qmllint disable
    MotionValue {
        id: deepValue
        duration: 600
        ease: [0.33, 1, 0.68, 1]
        target: face.artDeep
    }
    MotionValue {
        id: midValue
        duration: 600
        ease: [0.33, 1, 0.68, 1]
        target: face.artMid
    }
    // qmllint enable
}
