import QtQuick
import Vozo

// A failed load in the middle of the page: its text and Retry.
Column {
    id: failed
    property string text
    signal retry()
    spacing: 14
    Text {
        objectName: "failText"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 420)
        text: failed.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Kit.type.bodyLarge
        color: Kit.pal.muted
    }
    PillButton {
        objectName: "retry"
        anchors.horizontalCenter: parent.horizontalCenter
        label: Kit.T("Retry", Kit.language)
        fill: "subtle"
        textColor: Kit.pal.text
        onClicked: failed.retry()
    }
}
