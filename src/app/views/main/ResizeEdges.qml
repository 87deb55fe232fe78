pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window

// Without a system frame the window is resized from thin strips along its
// edges and corners.
Item {
    id: edges
    required property Window window
    readonly property int grip: 5

    component Edge: MouseArea {
        required property int edgesOf
        acceptedButtons: Qt.LeftButton
        onPressed: edges.window.startSystemResize(edgesOf)
    }

    Edge { edgesOf: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor; x: 0; y: edges.grip; width: edges.grip; height: parent.height - 2 * edges.grip }
    Edge { edgesOf: Qt.RightEdge; cursorShape: Qt.SizeHorCursor; x: parent.width - edges.grip; y: edges.grip; width: edges.grip; height: parent.height - 2 * edges.grip }
    Edge { edgesOf: Qt.TopEdge; cursorShape: Qt.SizeVerCursor; x: edges.grip; y: 0; width: parent.width - 2 * edges.grip; height: edges.grip }
    Edge { edgesOf: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor; x: edges.grip; y: parent.height - edges.grip; width: parent.width - 2 * edges.grip; height: edges.grip }
    Edge { edgesOf: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor; x: 0; y: 0; width: edges.grip; height: edges.grip }
    Edge { edgesOf: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor; x: parent.width - edges.grip; y: 0; width: edges.grip; height: edges.grip }
    Edge { edgesOf: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor; x: 0; y: parent.height - edges.grip; width: edges.grip; height: edges.grip }
    Edge { edgesOf: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor; x: parent.width - edges.grip; y: parent.height - edges.grip; width: edges.grip; height: edges.grip }
}
