pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Vozo

// The system's chooser of one existing file, limited by its maker's name
// filters. The answer comes on `reply`: the chosen file, or an empty URL
// when cancelled.
FileDialog {
    id: dialog
    fileMode: FileDialog.OpenFile
    readonly property DialogReply reply: DialogReply {}
    onAccepted: dialog.reply.give(dialog.selectedFile)
    onRejected: dialog.reply.give("")
}
