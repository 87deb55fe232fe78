pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo.Kit

// The foot of a list fetched page by page. While more pages exist it asks
// for the next one whenever it comes within 800 px of the viewport; a failed
// page shows its error with Retry and waits for the user.
Item {
    id: root

    // The paging state: a page is being fetched, another can be asked for,
    // the text of the last failure.
    property bool loading
    property bool more
    property string err
    // The list's scroller; without one the foot counts as within reach.
    property Flickable flickable

    signal loadMore()

    objectName: "foot"
    implicitHeight: 56
    implicitWidth: row.implicitWidth

    readonly property bool inReach: {
        if (!flickable)
            return true
        flickable.contentY; flickable.height; root.y; root.height; flickable.contentHeight
        const top = root.mapToItem(flickable.contentItem, 0, 0).y
        return top + root.height >= flickable.contentY - 800
            && top <= flickable.contentY + flickable.height + 800
    }
    readonly property bool wanted: inReach && more && !loading && err === ""

    // Watched from when the list has laid the foot out, not while it is made.
    property bool watching: false
    onWantedChanged: if (watching && wanted) loadMore()
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    Component.onCompleted: Qt.callLater(() => {  // qmllint disable
        root.watching = true
        if (root.wanted)
            root.loadMore()
    })

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.loading || root.err !== ""
            text: root.loading ? Kit.T("Loading…", Kit.language) : root.err
            font.pointSize: Kit.type.label * 0.75  // 12.5 px at 96 dpi: pixel sizes are whole
            color: Kit.pal.muted
            textFormat: Text.PlainText
        }
        Button {
            objectName: "retry"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.loading && root.err !== ""
            text: Kit.T("Retry", Kit.language)
            onClicked: root.loadMore()
        }
    }
}
