import QtQuick

// The top of a collection page: the cover, then a column of what is said
// about it, both resting on the bottom edge, padded only below.
Item {
    id: root

    // The cover item, and the info column's children.
    property alias cover: coverSlot.data
    default property alias info: infoColumn.data
    property real bottomPadding: 0

    width: parent ? parent.width : 0
    implicitHeight: Math.max(coverSlot.height, infoColumn.implicitHeight) + bottomPadding

    Item {
        id: coverSlot
        objectName: "heroCover"
        width: childrenRect.width
        height: childrenRect.height
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.bottomPadding
    }

    Column {
        id: infoColumn
        objectName: "heroInfo"
        spacing: 6
        x: coverSlot.width + 28
        width: Math.max(0, root.width - x)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.bottomPadding
    }
}
