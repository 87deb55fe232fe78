import QtQuick

// The root view's "pluginDetail" layer: the plug-in detail dialog.
Item {
    anchors.fill: parent
    // Whether the dialog's frosted page hides the whole window beneath.
    readonly property bool covers: dialog.covers

    PluginDetailDialog {
        id: dialog
        anchors.fill: parent
    }
}
