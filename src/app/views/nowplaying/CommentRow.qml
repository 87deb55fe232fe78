import QtQuick
import Vozo
import Vozo.Kit

// One comment: the avatar, the author with the like button, the text and,
// when the source gave a time, how long ago against the list's "now".
Item {
    id: row
    required property string commentId
    required property string author
    required property string avatarUrl
    required property string text
    required property double time
    required property double likes
    required property bool liked

    objectName: "comment-" + commentId
    implicitHeight: body.height + 24

    Avatar {
        objectName: "avatar"
        x: 12
        y: 12
        size: 34
        source: row.avatarUrl
        placeholder: Kit.pal.darkHoverStrong
    }
    Column {
        id: body
        x: 12 + 34 + 12
        y: 12
        width: Math.max(0, row.width - x - 12)
        spacing: 6
        Item {
            width: parent.width
            height: Math.max(author.implicitHeight, like.implicitHeight)
            Text {
                id: author
                objectName: "author"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - like.width - 8)
                text: row.author
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.type.body
                font.weight: 600
                color: Kit.pal.darkTextSoft
            }
            CommentLike {
                id: like
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                commentId: row.commentId
                likes: row.likes
                liked: row.liked
            }
        }
        Text {
            objectName: "text"
            width: parent.width
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.type.lead
            lineHeight: 1.55
            color: Kit.pal.darkTextBright
        }
        Text {
            objectName: "ago"
            visible: row.time > 0
            text: visible ? Comments.ago(row.time) : ""
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            color: Kit.pal.darkTextHint
        }
    }
}
