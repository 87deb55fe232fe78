pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// Where a pane of a later view will go: a box with the pane's name.
Rectangle {
    property string name
    // The key the real pane is rebuilt on.
    property string paneKey

    color: Kit.pal.darkFillFaint
    border.color: Kit.pal.darkFillStrong
    radius: 12

    Text {
        anchors.centerIn: parent
        text: parent.name
        textFormat: Text.PlainText
        color: Kit.pal.darkTextFaint
        font.pixelSize: Kit.type.lead
        font.weight: Font.DemiBold
    }
}
