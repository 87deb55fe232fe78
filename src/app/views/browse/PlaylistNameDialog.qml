import QtQuick
import QtQuick.Controls
import Vozo

// The playlist name dialog: a new playlist's name, or a playlist's new
// one. Enter submits; Create stays disabled while the name is blank.
ModalDialog {
    id: dialog
    objectName: "namingDialog"
    anchors.fill: parent
    key: "playlist-name"
    spacing: 16
    open: App.playlistEdits.namingOpen
    // The root view beneath the dialog's slot.
    backdropSource: parent ? parent.parent : null
    onCloseAsked: App.playlistEdits.namingOpen = false
    onShown: field.forceActiveFocus()

    Text {
        objectName: "title"
        width: parent.width
        text: App.playlistEdits.namingTitle
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.subtitle
        font.weight: 700
        color: Kit.pal.text
    }
    TextField {
        id: field
        objectName: "name"
        width: parent.width
        height: 38
        leftPadding: 12
        rightPadding: 12
        color: Kit.pal.text
        placeholderText: Kit.T("Playlist Name", Kit.language)
        placeholderTextColor: Kit.pal.faint
        Accessible.name: Kit.T("Playlist Name", Kit.language)
        font.pixelSize: Kit.type.bodyLarge
        // Typing takes the binding over, so the dialog's resets are copied in.
        Component.onCompleted: text = App.playlistEdits.name
        Connections {
            target: App.playlistEdits
            function onNameChanged() {
                if (field.text !== App.playlistEdits.name)
                    field.text = App.playlistEdits.name
            }
        }
        onTextEdited: App.playlistEdits.name = text
        onAccepted: App.playlistEdits.submitName()
        background: Rectangle {
            radius: 10
            color: Kit.pal.chip
            border.width: 1
            border.color: field.activeFocus ? Kit.pal.accent : Kit.pal.line
        }
    }
    Item {
        width: parent.width
        height: buttons.height
        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 10
            PillButton {
                objectName: "cancel"
                label: Kit.T("Cancel", Kit.language)
                fill: "subtle"
                textColor: Kit.pal.text
                onClicked: App.playlistEdits.namingOpen = false
            }
            PillButton {
                objectName: "submit"
                label: App.playlistEdits.submitLabel
                enabled: App.playlistEdits.canSubmit
                opacity: enabled ? 1 : 0.5
                onClicked: App.playlistEdits.submitName()
            }
        }
    }
}
