import QtQuick
import QtQuick.Window
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The captions pane of the loaded episode: the model card while no model is
// installed, a note while captions are off or not written yet, else the
// caption lines following the playhead with "Recognizing…" under them while
// a run works. The content is rebuilt only when that state changes.
Item {
    id: pane
    objectName: "captionsPane"

    readonly property real windowHeight: Window.height

    CaptionView { id: view }

    Loader {
        objectName: "captionsContent"
        anchors.fill: parent
        sourceComponent: [card, off, note, timed][view.state]
    }

    Component {
        id: card
        ModelCard {}
    }
    Component {
        id: off
        CaptionsNote {
            text: Kit.T("Captions are off", Kit.language)
            label: Kit.T("Turn On Captions", Kit.language)
            onClicked: App.captions.turnOn()
        }
    }
    Component {
        id: note
        CaptionsNote {
            text: view.status  // qmllint disable unqualified
        }
    }
    Component {
        id: timed
        TimedList {
            id: list
            objectName: "captions"
            lines: view.lines  // qmllint disable unqualified
            current: at.index
            size: 24
            weight: 700
            lineHeight: 1.4
            bottomMargin: pane.windowHeight / 2  // qmllint disable unqualified
            extra: footer

            TimedIndex {
                id: at
                objectName: "timedIndex"
                lines: view.lines  // qmllint disable unqualified
                playing: App.ps.playing
                player: App.ps
                Component.onCompleted: view.follow(at)  // qmllint disable unqualified
            }
            Component {
                id: footer
                Item {
                    objectName: "captionsFooter"
                    width: list.width - list.rightGap  // qmllint disable unqualified
                    height: view.working ? working.height + 32 : 0  // qmllint disable unqualified
                    Text {
                        id: working
                        objectName: "recognizing"
                        visible: view.working  // qmllint disable unqualified
                        x: 12
                        y: 16
                        width: parent.width - 24
                        text: Kit.T("Recognizing…", Kit.language)
                        textFormat: Text.PlainText
                        color: Kit.pal.darkTextNote
                        font.pixelSize: Kit.type.bodyLarge
                        font.weight: 600
                    }
                }
            }
        }
    }
}
