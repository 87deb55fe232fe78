pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The head of a card: its tile, its name over a coloured line, opening
// the detail when clicked.
T.AbstractButton {
    id: head
    objectName: "open-head"

    property string title
    property Component tile
    property Component line

    implicitHeight: 46
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: Kit.T("View details for %s", Kit.language).replace("%s", () => title)
    Accessible.role: Accessible.Button

    contentItem: Row {
        spacing: 12
        Loader { sourceComponent: head.tile }
        Item {
            width: Math.max(0, head.width - 46 - 12)
            height: 46
            Text {
                objectName: "title"
                y: 2
                width: parent.width
                text: head.title
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.leadLarge
                font.weight: 700
                color: Kit.pal.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Loader {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                width: parent.width
                sourceComponent: head.line
            }
        }
    }
}
