import QtQuick
import Vozo

// The one sign-in dialog: whom the user signs in to, one status line, the
// code a source asks to be scanned, Cancel and Sign In. Escape or a click
// on the backdrop only closes it; the attempt runs on.
ModalDialog {
    id: layer
    objectName: "signInDialog"
    anchors.fill: parent
    key: "sign-in"
    spacing: 10
    readonly property SignInDialog d: Accounts.dialog
    open: d.open
    backdropSource: parent ? parent.parent : null
    onCloseAsked: d.open = false

    SignInSettle {
        dialog: layer.d
    }

    Text {
        objectName: "title"
        width: parent.width
        text: layer.d.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Kit.type.subtitle
        font.weight: 700
        color: Kit.pal.text
    }
    Text {
        objectName: "status"
        width: parent.width
        text: layer.d.status
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.body
        lineHeight: 1.45
        color: Kit.pal.muted
    }
    Item {
        objectName: "qrArea"
        visible: layer.d.hasCode
        width: parent.width
        height: visible ? 208 + 8 : 0
        Rectangle {
            objectName: "qrBox"
            y: 6
            anchors.horizontalCenter: parent.horizontalCenter
            width: 208
            height: 208
            radius: 12
            color: Kit.pal.white
            QrCode {
                anchors.fill: parent
                dialog: layer.d
                margin: 14
            }
        }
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
                onClicked: layer.d.cancel()
            }
            PillButton {
                objectName: "signIn"
                visible: !layer.d.shown
                label: Kit.T("Sign In", Kit.language)
                onClicked: layer.d.start()
            }
        }
    }
}
