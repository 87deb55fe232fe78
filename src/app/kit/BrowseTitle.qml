import QtQuick
import Vozo.Kit

// A section's title row, with "See All" when the section has a page of
// its own. On a browse page a section without one gets a quieter title.
Item {
    id: root
    property string title
    property string more
    property bool first: false
    property bool home: true
    signal seeAll(string page)

    readonly property bool loud: home || more !== ""
    objectName: "sectionTitle"
    implicitHeight: (first ? 0 : 8) + Math.max(label.implicitHeight, button.visible ? button.implicitHeight : 0) + 14

    Text {
        id: label
        objectName: "titleText"
        x: 12
        y: (root.first ? 0 : 8) + (Math.max(implicitHeight, button.visible ? button.implicitHeight : 0) - implicitHeight) / 2
        width: root.width - 24 - (button.visible ? button.width + 8 : 0)
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: root.loud ? Kit.type.leadLarge : Kit.type.bodyLarge
        font.weight: root.loud ? 600 : 500
        color: root.loud ? Kit.pal.text : Kit.pal.muted
    }
    SeeAllButton {
        id: button
        visible: root.more !== ""
        x: root.width - 12 - width
        anchors.verticalCenter: label.verticalCenter
        onClicked: root.seeAll(root.more)
    }
}
