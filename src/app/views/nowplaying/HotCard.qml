pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The top-comment card: "Top Comment", the comment, its author and likes.
// Shown while the dim level is above 0.01 and a comment is held; each new
// comment springs in from 16 px lower. A click opens the comments pane. The
// caller places it.
Item {
    id: card
    objectName: "quiet"

    required property QuietView view
    property real dim: 0
    property real textSize: Kit.type.heading

    readonly property bool present: dim > 0.01 && view.commentKey.length > 0
    property string risen

    implicitHeight: present ? box.implicitHeight : 0
    visible: present

    Accessible.role: Accessible.Button
    Accessible.name: Kit.T("View Comments", Kit.language)

    function rise() {
        const key = card.view.commentKey
        if (key.length === 0 || key === card.risen)
            return
        card.risen = key
        entry.jumpTo(0)
        entry.target = 1
    }
    Component.onCompleted: rise()
    Connections {
        target: card.view
        function onCommentChanged() { card.rise() }
    }

    MotionValue {
        id: entry
        objectName: "entry"
        spring: 700
        bounce: 0.1
        target: 0
    }

    Item {
        objectName: "cardFace"
        anchors.fill: parent
        visible: card.present
        opacity: Math.min(card.dim, Math.max(entry.value, 0))
        transform: Translate { y: 16 * (1 - entry.value) }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: pointer.containsMouse ? Kit.pal.darkHover : "transparent"
        }
        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            onClicked: App.nowPlaying.pane = 3
        }
        Column {
            id: box
            width: parent.width
            topPadding: 16
            bottomPadding: 16
            leftPadding: 12
            rightPadding: 12
            spacing: 14

            Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "message-circle"
                    color: Kit.pal.darkTextFaint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Kit.T("Top Comment", Kit.language)
                    color: Kit.pal.darkTextFaint
                    font.pointSize: Kit.type.label * 0.75  // 12.5 px at 96 dpi: pixel sizes are whole
                    font.weight: 700
                    font.letterSpacing: 0.6
                }
            }
            Text {
                objectName: "commentText"
                width: box.width - 24
                // A map until the state is typed: qmllint cannot see its keys.
                text: card.view.comment.text || ""  // qmllint disable
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                lineHeight: 1.5
                color: Kit.pal.darkTextBright
                font.pixelSize: Math.round(card.textSize)
                font.weight: 600
            }
            Row {
                id: author
                width: box.width - 24
                spacing: 8
                Avatar {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 22
                    // A map until the state is typed: qmllint cannot see its keys.
                    source: card.view.comment.avatarUrl || ""  // qmllint disable
                    placeholder: Kit.pal.darkHoverStrong
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, author.width - 30 - (likes.visible ? likes.width + 8 : 0))
                    // A map until the state is typed: qmllint cannot see its keys.
                    text: card.view.comment.author || ""  // qmllint disable
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Kit.pal.darkTextSoft
                    font.pixelSize: Kit.type.body
                }
                Row {
                    id: likes
                    anchors.verticalCenter: parent.verticalCenter
                    // A map until the state is typed: qmllint cannot see its keys.
                    visible: (card.view.comment.likes || 0) > 0  // qmllint disable
                    leftPadding: 6
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13
                        height: 13
                        name: "outline/thumbs-up"
                        color: Kit.pal.darkTextDim
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        // A map until the state is typed: qmllint cannot see its keys.
                        text: card.view.comment.likesText || ""  // qmllint disable
                        color: Kit.pal.darkTextDim
                        font.pixelSize: Kit.type.small
                        // Digits that keep their width, as the counter moves.
                        font.family: "JetBrains Mono"
                    }
                }
            }
        }
    }
}
