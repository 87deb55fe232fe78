import QtQuick

// The root view's "pluginDetail" layer: the plug-in detail dialog.
Item {
    anchors.fill: parent

    PluginDetailDialog {
        anchors.fill: parent
    }
}
