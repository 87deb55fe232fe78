import QtQuick
import QtQuick.Window
import Vozo

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound.
// qmllint disable unqualified

// A Tilt line: one to four stacked parts in large light type, one perhaps
// leaning; each rises into view from just before its first word, its
// letters fading in one after another and swelling as they are sung. A
// fading previous line floats up.
Item {
    id: line

    property StageClock clock
    property int index: -1
    property real lineOpacity: 1
    property bool sparks: false
    property color glow: "white"
    property string family

    readonly property var layout: StageViews.tiltLine(clock, index, Window.width, family)
    readonly property real posMs: clock ? clock.posMs : 0

    objectName: "tiltLine" + index
    anchors.fill: parent
    opacity: lineOpacity
    transform: Translate { y: -12 * (1 - line.lineOpacity) }

    Column {
        anchors.centerIn: parent
        spacing: 14
        Repeater {
            model: line.layout.parts || []
            Row {
                id: part
                required property var modelData
                required property int index
                readonly property bool lean: modelData.lean
                readonly property real glyph: modelData.glyph
                readonly property real reveal: StageViews.partReveal(line.posMs, modelData.first, lean)
                readonly property bool lastPart: index === line.layout.parts.length - 1
                objectName: "part" + index
                anchors.horizontalCenter: parent.horizontalCenter
                opacity: reveal
                scale: lean ? 0.92 + 0.08 * reveal : 1
                transform: Translate { y: (part.lean ? 24 : 20) * (1 - part.reveal) }

                Repeater {
                    model: part.modelData.words
                    Row {
                        id: tword
                        required property var modelData
                        required property int index
                        Repeater {
                            model: tword.modelData.letters
                            Item {
                                id: letter
                                required property var modelData
                                readonly property bool space: modelData.space
                                readonly property real op: space ? 1 : StageViews.letterOpacity(line.posMs, part.modelData.first, modelData.g, part.lean)
                                width: space ? part.modelData.wordSpace : glyphText.implicitWidth + part.modelData.tracking
                                height: glyphText.implicitHeight
                                Text {
                                    id: glyphText
                                    visible: !letter.space
                                    text: letter.modelData.ch
                                    textFormat: Text.PlainText
                                    color: part.lean ? line.glow : "white"
                                    opacity: letter.op
                                    font.pixelSize: part.glyph
                                    font.weight: part.modelData.weight
                                    font.italic: part.lean
                                    font.family: line.family
                                    lineHeightMode: Text.ProportionalHeight
                                    lineHeight: part.modelData.lineHeight
                                    scale: 1 + StageViews.letterSwell(line.posMs, tword.modelData.startMs, tword.modelData.stepMs, letter.modelData.l, tword.modelData.swell) * (part.lean ? 0.18 : 0.15)
                                    transform: Translate { y: part.lean ? StageViews.zigZag(part.glyph, letter.op, letter.modelData.g) : 0 }
                                }
                                Loader {
                                    active: line.sparks && letter.modelData.l === 0 && tword.modelData.spark
                                    anchors.fill: glyphText
                                    anchors.margins: -reach
                                    readonly property real reach: Math.ceil(1.25 * Math.max(glyphText.width, glyphText.height)) + 4
                                    sourceComponent: StageSparks {
                                        objectName: "sparks"
                                        margin: Math.ceil(1.25 * Math.max(glyphText.width, glyphText.height)) + 4
                                        elapsed: (line.posMs - tword.modelData.startMs) / 1000
                                        last: tword.modelData.last
                                        color: line.glow
                                        seed: Math.floor(tword.modelData.startMs)
                                    }
                                }
                            }
                        }
                        Item {
                            visible: tword.modelData.spacer
                            width: part.modelData.wordSpace
                            height: 1
                        }
                    }
                }
            }
        }
    }
}
