import QtQuick
import Vozo

// The delete confirmation: the playlist's name in the question, then
// Cancel and Delete.
ModalDialog {
    id: dialog
    objectName: "deletingDialog"
    anchors.fill: parent
    key: "playlist-delete"
    spacing: 8
    open: App.playlistEdits.deletingOpen
    // The root view beneath the dialog's slot.
    backdropSource: parent ? parent.parent : null
    onCloseAsked: App.playlistEdits.deletingOpen = false

    Text {
        objectName: "title"
        width: parent.width
        text: Kit.T("Delete Playlist", Kit.language)
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.subtitle
        font.weight: 700
        color: Kit.pal.text
    }
    Text {
        objectName: "question"
        width: parent.width
        text: App.playlistEdits.deleteQuestion
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.body
        lineHeight: 1.45
        color: Kit.pal.muted
    }
    Item {
        width: parent.width
        height: buttons.height + 8
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: 10
            PillButton {
                objectName: "cancel"
                label: Kit.T("Cancel", Kit.language)
                fill: "subtle"
                textColor: Kit.pal.text
                onClicked: App.playlistEdits.deletingOpen = false
            }
            PillButton {
                objectName: "delete"
                label: Kit.T("Delete", Kit.language)
                onClicked: App.playlistEdits.deleteChosen()
            }
        }
    }
}
