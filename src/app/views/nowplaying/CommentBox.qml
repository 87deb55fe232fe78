import QtQuick
import Vozo
import Vozo.Kit

// The comment box: the draft and "Post". Enter posts too; a blank draft
// or a post under way leaves both inert.
Item {
    id: root
    objectName: "comment-box"
    readonly property bool canPost: Comments.draft.trim() !== "" && !Comments.posting
    implicitHeight: 36 + 8

    Rectangle {
        x: 0
        width: Math.max(0, root.width - post.width - 8)
        height: 36
        radius: 18
        color: Kit.pal.darkFill
        TextInput {
            id: field
            objectName: "draft"
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            text: Comments.draft
            onTextEdited: Comments.draft = text
            font.pixelSize: Kit.type.bodyLarge
            color: "white"
            selectByMouse: true
            Accessible.name: Kit.T("Write a comment…", Kit.language)
            Keys.onReturnPressed: Comments.postComment()
            Keys.onEnterPressed: Comments.postComment()
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text === ""
                text: Kit.T("Write a comment…", Kit.language)
                textFormat: Text.PlainText
                font.pixelSize: Kit.type.bodyLarge
                color: Kit.pal.darkTextQuiet
            }
        }
    }
    PillButton {
        id: post
        objectName: "post"
        anchors.right: parent.right
        label: Kit.T("Post", Kit.language)
        fill: "darkPill"
        textColor: "white"
        enabled: root.canPost
        opacity: enabled ? 1 : 0.5
        onClicked: Comments.postComment()
    }
}
