import QtQuick
import Vozo
import Vozo.Kit

// Qt 6.4's Loader refuses a bound component, so the pieces this file
// loads read its ids unbound; qmllint is told so on each such line.

// The comments of the track playing: the box when its source takes
// comments, then loading, failed, empty or the list with its foot. The
// content is built again only when that state changes. The list asks for
// the next page while its foot is within 800 px of the visible area.
Item {
    id: pane
    objectName: "commentsPane"

    CommentBox {
        id: box
        visible: Comments.canPost
        width: parent.width - 8
        height: visible ? implicitHeight : 0
    }

    Loader {
        objectName: "commentsContent"
        anchors.top: box.bottom
        anchors.topMargin: box.visible ? 8 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: [loading, failed, empty, list][Comments.paneState]
    }

    Component {
        id: loading
        Column {
            objectName: "commentsLoading"
            topPadding: 4
            rightPadding: 8
            spacing: 2
            Item {
                width: 56 + 24
                height: 18 + 13 * 1.3 + 6
                BoneText {
                    x: 12
                    y: 18
                    size: Kit.type.body
                    lineHeight: 1.3
                    width: 56
                    np: true
                }
            }
            CommentSkeleton {
                width: parent.width - 8
                count: 6
            }
        }
    }
    Component {
        id: failed
        Item {
            objectName: "commentsFailed"
            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 14
                Text {
                    objectName: "err"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Comments.err
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.lead
                    color: Kit.pal.darkTextFaint
                }
                PillButton {
                    objectName: "retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: "message-circle"
                    label: Kit.T("Retry", Kit.language)
                    fill: "darkPill"
                    textColor: "white"
                    onClicked: Comments.loadComments()
                }
            }
        }
    }
    Component {
        id: empty
        Item {
            objectName: "commentsEmpty"
            Column {
                anchors.centerIn: parent
                spacing: 14
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    name: "message-circle"
                    color: Kit.pal.darkGlyphFaint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Kit.T("No comments yet", Kit.language)
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.type.subtitle
                    font.weight: 600
                    color: Kit.pal.darkTextDim
                }
            }
        }
    }
    Component {
        id: list
        ListView {
            id: view
            objectName: "comments"
            clip: true
            topMargin: 4
            bottomMargin: 48
            rightMargin: 8
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: Comments
            reuseItems: true
            delegate: CommentRow {
                width: view.width - 8  // qmllint disable unqualified
            }
            footer: Column {
                width: view.width - 8  // qmllint disable unqualified
                CommentSkeleton {
                    width: parent.width
                    count: 2
                    visible: Comments.loading
                    height: visible ? implicitHeight : 0
                }
                Item {
                    objectName: "foot"
                    width: parent.width
                    height: 56
                    Text {
                        objectName: "allComments"
                        anchors.centerIn: parent
                        visible: Comments.foot === 2
                        text: Kit.T("That's all the comments", Kit.language)
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.type.small
                        color: Kit.pal.darkTextNote
                    }
                    RetryChip {
                        anchors.centerIn: parent
                        visible: Comments.foot === 1
                    }
                }
            }
            // The foot within 800 px of the visible area, with more to ask
            // for and nothing failed or under way.
            function due(): bool {
                const f = view.footerItem
                if (!f || !Comments.more || Comments.loading || Comments.err !== "")
                    return false
                const footTop = f.y + f.height - 56
                return footTop <= view.contentY + view.height + 800
            }
            function check() {
                if (view.due())
                    Comments.loadComments()
            }
            onContentYChanged: check()
            onContentHeightChanged: recheck.restart()
            Connections {
                target: Comments
                function onRevChanged() { recheck.restart() }  // qmllint disable unqualified
            }
            Component.onCompleted: recheck.restart()
            // After the change that prompted it has settled: a page asked
            // for inside a change of the pane's state would rebuild it.
            Timer {
                id: recheck
                interval: 0
                onTriggered: view.check()  // qmllint disable unqualified
            }
        }
    }
}
