import QtQuick
import Vozo.Kit

// The drawer's failure: the message (or the empty hint) and Retry.
Item {
    id: root
    objectName: "peekError"

    property string message
    property bool canRetry: true
    signal retry()

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        Text {
            objectName: "peekErrorText"
            width: parent.width
            text: root.message !== "" ? root.message : Kit.T("Nothing here yet", Kit.language)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Kit.type.body
            color: Kit.pal.muted
        }
        PillButton {
            objectName: "peek-retry"
            visible: root.canRetry
            anchors.horizontalCenter: parent.horizontalCenter
            label: Kit.T("Retry", Kit.language)
            fill: "subtle"
            textColor: Kit.pal.text
            onClicked: root.retry()
        }
    }
}
