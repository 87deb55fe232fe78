import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The foot's chip after a later page failed: pressing it asks again.
T.AbstractButton {
    id: root
    objectName: "retryChip"
    topPadding: 6
    bottomPadding: 6
    leftPadding: 14
    rightPadding: 14
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    Accessible.name: Kit.T("Retry", Kit.language)
    Accessible.role: Accessible.Button
    onClicked: Comments.loadComments()
    background: Rectangle {
        radius: height / 2
        color: Kit.pal.darkHoverStrong
    }
    contentItem: Text {
        text: Kit.T("Couldn't load. Click to try again.", Kit.language)
        textFormat: Text.PlainText
        font.pixelSize: Kit.type.body
        color: Kit.pal.darkText
    }
}
