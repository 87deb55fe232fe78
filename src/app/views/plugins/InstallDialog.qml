pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// The install dialog: the repository form, the plain view of a folder or
// zip being opened, or the confirmation of a fetched plug-in with all it
// may do. It follows the installer's step in place.
PluginDialogFrame {
    id: dialog
    objectName: "installDialog"

    readonly property PluginInstaller inst: App.pluginInstaller
    readonly property int kind: inst.kind
    readonly property bool formEmpty: inst.repo.trim() === ""

    shown: inst.open
    onDismissed: inst.open = false

    Text {
        objectName: "installTitle"
        width: parent.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.subtitle
        font.weight: 700
        color: Kit.pal.text
        text: dialog.kind === 1 ? dialog.inst.pendingTitle
            : dialog.kind === 2 ? Kit.T("Install from GitHub", Kit.language) : Kit.T("Install a Plugin", Kit.language)
    }

    // The confirmation.
    DialogText {
        objectName: "installFrom"
        text: dialog.kind === 1 ? dialog.inst.pendingFrom : ""
    }
    DialogText {
        objectName: "installNetwork"
        text: dialog.kind === 1 ? dialog.inst.networkLine : ""
    }
    DialogText {
        objectName: "installPrograms"
        text: dialog.kind === 1 ? dialog.inst.programsLine : ""
    }
    DialogText {
        objectName: "installSignIn"
        text: dialog.kind === 1 ? dialog.inst.signInLine : ""
    }

    // The repository form.
    DialogText {
        text: dialog.kind === 2 ? Kit.T("A repository with a plugin, as owner/repo or its address on GitHub", Kit.language) : ""
    }
    DialogText {
        objectName: "linkNote"
        color: Kit.pal.text
        text: dialog.kind === 2 && dialog.inst.fromLink
              ? Kit.T("A link asked to install this plugin. Nothing is downloaded until you choose Install.", Kit.language) : ""
    }
    TextField {
        id: field
        objectName: "repo"
        visible: dialog.kind === 2
        width: parent.width
        font.pixelSize: Kit.type.bodyLarge
        color: Kit.pal.text
        placeholderTextColor: Kit.pal.faint
        selectionColor: Kit.pal.accent
        selectedTextColor: Kit.pal.onAccent
        leftPadding: 12
        rightPadding: 12
        topPadding: 9
        bottomPadding: 9
        background: Rectangle {
            radius: 10
            color: Kit.pal.subtle
            border.width: 1
            border.color: field.activeFocus ? Kit.pal.muted : Kit.pal.line
        }
        placeholderText: Kit.T("owner/repo or URL", Kit.language)
        Accessible.name: Kit.T("Install from GitHub", Kit.language)
        text: dialog.inst.repo
        onTextEdited: dialog.inst.repo = text
        onAccepted: if (!dialog.inst.busy && !dialog.formEmpty) dialog.inst.installFromRepo()
        onVisibleChanged: if (visible) forceActiveFocus()
        Component.onCompleted: if (visible) forceActiveFocus()
    }

    // The plain view.
    DialogText {
        text: dialog.kind === 3 && dialog.inst.busy ? Kit.T("Opening the plugin…", Kit.language) : ""
    }

    Text {
        objectName: "installError"
        width: parent.width
        visible: text !== ""
        text: dialog.inst.err
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.small
        lineHeight: 1.4
        color: Kit.pal.dangerText
    }

    DialogFooter {
        confirmShown: dialog.kind !== 3
        confirmLabel: dialog.kind === 2 && dialog.inst.busy ? Kit.T("Downloading…", Kit.language) : Kit.T("Install", Kit.language)
        confirmAccessible: dialog.kind === 1 ? Kit.T("Install %s", Kit.language).replace("%s", () => dialog.inst.pendingName) : confirmLabel
        confirmEnabled: dialog.kind === 1 ? !dialog.inst.busy && !dialog.inst.pendingChanging
                                          : !dialog.inst.busy && !dialog.formEmpty
        onCancelled: dialog.inst.open = false
        onConfirmed: {
            if (dialog.kind === 1)
                dialog.inst.confirmInstall()
            else
                dialog.inst.installFromRepo()
        }
    }
}
