pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// Comments as placeholders: an avatar, the author, one or two lines of
// text and the time.
Column {
    id: comments
    property int count: 4
    property bool np: true
    Repeater {
        model: comments.count
        Row {
            id: comment
            required property int index
            objectName: "comment" + index
            width: comments.width
            padding: 12
            spacing: 12
            Bone { width: 34; height: 34; radius: 17; np: comments.np }
            Column {
                width: Math.max(0, comment.width - 24 - 34 - comment.spacing)
                spacing: 6
                BoneText { size: Kit.type.body; width: 60 + Kit.boneWidth(comment.index); np: comments.np }
                Column {
                    width: parent.width
                    BoneText { objectName: "textLine"; size: Kit.type.lead; lineHeight: 1.55; width: parent.width * 0.94; np: comments.np }
                    BoneText {
                        objectName: "textLine"
                        visible: comment.index % 3 !== 2
                        size: Kit.type.lead
                        lineHeight: 1.55
                        width: parent.width * Kit.boneWidth(comment.index + 2) / 100
                        np: comments.np
                    }
                }
                BoneText { size: Kit.type.meta; width: 96; np: comments.np }
            }
        }
    }
}
