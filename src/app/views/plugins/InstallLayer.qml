import QtQuick

// The root view's "install" layer: the install dialog and the removal
// question of the plug-in views.
Item {
    anchors.fill: parent

    InstallDialog {
        anchors.fill: parent
    }
    RemoveQuestion {
        anchors.fill: parent
    }
}
