pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// A centred note of the captions pane, with a button under it when a label
// is given.
Item {
    id: note
    objectName: "captionsNote"

    property string text
    property string label
    signal clicked()

    Column {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, note.width)
        spacing: 18

        Text {
            objectName: "noteText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, note.width)
            text: note.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Kit.pal.darkTextQuiet
            font.pixelSize: Kit.type.heading
            font.weight: 700
        }
        PillButton {
            objectName: "noteButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: note.label !== ""
            label: note.label
            fill: "darkPill"
            textColor: "white"
            onClicked: note.clicked()
        }
    }
}
