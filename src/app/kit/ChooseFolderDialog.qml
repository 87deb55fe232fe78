pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Vozo

// The system's folder chooser. Its maker titles it, opens it and hears the
// answer on `reply`: the chosen folder, or an empty URL when cancelled.
FolderDialog {
    id: dialog
    readonly property DialogReply reply: DialogReply {}
    onAccepted: dialog.reply.give(dialog.selectedFolder)
    onRejected: dialog.reply.give("")
}
