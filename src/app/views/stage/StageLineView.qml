import QtQuick
import Vozo

// One line of the stage in the chosen style: Tilt, Steps, or Flow for any
// other key.
Loader {
    id: view

    property StageClock clock
    property int index: -1
    property real lineOpacity: 1
    property string style
    property bool sparks: false
    property color glow: "white"
    property real size: 40
    property string family

    anchors.fill: parent
    sourceComponent: style === "tilt" ? tilt : style === "partita" ? partita : flow

    Component {
        id: flow
        FlowLine {
            clock: view.clock  // qmllint disable unqualified
            index: view.index  // qmllint disable unqualified
            lineOpacity: view.lineOpacity  // qmllint disable unqualified
            sparks: view.sparks  // qmllint disable unqualified
            glow: view.glow  // qmllint disable unqualified
            size: view.size  // qmllint disable unqualified
            family: view.family  // qmllint disable unqualified
        }
    }
    Component {
        id: partita
        PartitaLine {
            clock: view.clock  // qmllint disable unqualified
            index: view.index  // qmllint disable unqualified
            lineOpacity: view.lineOpacity  // qmllint disable unqualified
            sparks: view.sparks  // qmllint disable unqualified
            glow: view.glow  // qmllint disable unqualified
            size: view.size  // qmllint disable unqualified
            family: view.family  // qmllint disable unqualified
        }
    }
    Component {
        id: tilt
        TiltLine {
            clock: view.clock  // qmllint disable unqualified
            index: view.index  // qmllint disable unqualified
            lineOpacity: view.lineOpacity  // qmllint disable unqualified
            sparks: view.sparks  // qmllint disable unqualified
            glow: view.glow  // qmllint disable unqualified
            family: view.family  // qmllint disable unqualified
        }
    }
}
