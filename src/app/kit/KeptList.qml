import QtQuick

// A ListView that keeps its caller's offset across rebuilds: once it has
// rows it takes up the offset `scroll` (read once) and then tells each
// offset it moves to through `scrolled` while `live`, so that a caller that
// keeps the offset opens a rebuilt list where it was left.
ListView {
    id: list
    // The offset to open at, counted from the first item's top.
    property real scroll: 0
    // False once the caller's page is on its way out: it keeps quiet then.
    property bool live: true
    signal scrolled(real offset)

    // Offsets count from the first row's top, margins aside.
    property bool placed: false
    function place() {
        if (placed || count === 0)
            return
        forceLayout()
        const most = Math.max(0, contentHeight + topMargin + bottomMargin - height)
        contentY = originY - topMargin + Math.min(scroll, most)
        placed = true
    }
    // Once the view has laid out its header and rows.
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    Component.onCompleted: Qt.callLater(place)  // qmllint disable
    // Qt 6.4's qmllint takes Qt.callLater for a property.
    onCountChanged: Qt.callLater(place)  // qmllint disable
    onContentYChanged: if (placed && live) scrolled(contentY - originY + topMargin)
}
