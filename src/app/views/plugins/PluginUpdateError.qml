pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// A plug-in's status line: its last failure, else the state of its manual
// update check; nothing when there is neither.
Text {
    id: line
    objectName: "updateStatus"

    PluginFacts {
        id: facts
        library: line.library
    }

    required property Library library
    readonly property PluginInstaller inst: App.pluginInstaller

    text: facts.updateStatus
    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: Kit.type.small
    lineHeight: 1.4
    color: facts.updateFailed ? Kit.pal.dangerText : Kit.pal.muted
}
