import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// A comment's like: the thumb and the count, in the accent when liked.
// Disabled where the source takes no likes, and not drawn there for a
// comment nobody liked.
T.AbstractButton {
    id: root
    property string commentId
    property double likes: 0
    property bool liked: false
    readonly property bool canAct: Comments.canLike

    objectName: "like"
    visible: canAct || likes > 0
    enabled: canAct
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    topPadding: 3
    bottomPadding: 3
    leftPadding: 6
    rightPadding: 6
    implicitWidth: visible ? implicitContentWidth : 0
    implicitHeight: implicitContentHeight
    Accessible.name: liked ? Kit.T("Unlike", Kit.language) : Kit.T("Like", Kit.language)
    Accessible.role: Accessible.Button
    onClicked: Comments.toggleCommentLike(commentId)

    readonly property color shade: liked ? Kit.pal.accent
                                          : hovered && canAct ? Kit.pal.darkTextLabel : Kit.pal.darkGlyphIdle
    property color eased: shade
    Behavior on eased {
        ColorAnimation { duration: 120 }
    }

    background: Item {}
    contentItem: Row {
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: root.liked ? "thumbs-up" : "outline/thumbs-up"
            color: root.eased
        }
        Text {
            objectName: "likeCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.likes > 0
            text: visible ? Comments.likeCount(root.likes) : ""
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            color: root.eased
        }
    }
}
