import QtQuick

// The root view's "install" layer: the install dialog and the removal
// question of the plug-in views.
Item {
    anchors.fill: parent
    // Whether a dialog's frosted page hides the whole window beneath.
    readonly property bool covers: install.covers || removal.covers

    InstallDialog {
        id: install
        anchors.fill: parent
    }
    RemoveQuestion {
        id: removal
        anchors.fill: parent
    }
}
