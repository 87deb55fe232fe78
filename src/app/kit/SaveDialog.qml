pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Vozo

// The system's save dialog. Its maker titles it, proposes a file, opens it
// and hears the answer on `reply`: the chosen file, or an empty URL when
// cancelled.
FileDialog {
    id: dialog
    fileMode: FileDialog.SaveFile
    readonly property DialogReply reply: DialogReply {}
    onAccepted: dialog.reply.give(dialog.selectedFile)
    onRejected: dialog.reply.give("")
}
