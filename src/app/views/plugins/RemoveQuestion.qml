pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// Asks before a plug-in is removed. Cancel is the default: Enter, Escape
// and a press beside the panel all keep the plug-in.
PluginDialogFrame {
    id: dialog
    objectName: "removeQuestion"

    readonly property PluginInstaller inst: App.pluginInstaller

    panelWidth: 360
    shown: inst.removeAsking
    onDismissed: inst.answerRemove(false)
    // Cancel is the default answer.
    onReturnPressed: inst.answerRemove(false)

    Text {
        objectName: "removeTitle"
        width: parent.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.subtitle
        font.weight: 700
        color: Kit.pal.text
        text: Kit.T("Remove %s?", Kit.language).replace("%s", () => dialog.inst.removeName)
    }
    DialogText {
        text: Kit.T("Its folder moves to the Trash. Its settings stay, in case you install it again.", Kit.language)
    }
    DialogFooter {
        confirmLabel: Kit.T("Remove", Kit.language)
        confirmFill: "dangerText"
        confirmText: Kit.pal.white
        onCancelled: dialog.inst.answerRemove(false)
        onConfirmed: dialog.inst.answerRemove(true)
    }
}
