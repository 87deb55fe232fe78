import QtQuick
import Vozo

// The letter tile of a plug-in: the first letter of its name on a gradient
// whose hue comes from its id.
Rectangle {
    id: tile

    property string name
    property string sourceId
    property real size: 46

    width: size
    height: size
    gradient: Gradient {
        GradientStop { position: 0; color: App.pluginPage.tileTop(tile.sourceId) }
        GradientStop { position: 1; color: App.pluginPage.tileBottom(tile.sourceId) }
    }
    Text {
        objectName: "letter"
        anchors.centerIn: parent
        text: App.pluginPage.letter(tile.name)
        textFormat: Text.PlainText
        font.pixelSize: Math.round(0.42 * tile.size)
        font.weight: 700
        color: "white"
    }
}
