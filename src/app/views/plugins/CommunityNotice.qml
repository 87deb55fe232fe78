import QtQuick
import Vozo
import Vozo.Kit

// A notice of the Community tab, with a "Retry" pill.
Column {
    id: notice

    property string text

    topPadding: 40
    bottomPadding: 40
    spacing: 12
    Text {
        objectName: "noticeText"
        anchors.horizontalCenter: parent.horizontalCenter
        text: notice.text
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.body
        color: Kit.pal.muted
    }
    PillButton {
        objectName: "retry"
        anchors.horizontalCenter: parent.horizontalCenter
        label: Kit.T("Retry", Kit.language)
        fill: "subtle"
        textColor: Kit.pal.text
        onClicked: App.pluginPage.refreshCommunity()
    }
}
