pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Core
import Vozo.Kit

// The card that offers the speech model: what it is and what it costs, and
// either its download's bar, progress and Cancel, or the last error and the
// Download (Retry) button.
Item {
    id: card
    objectName: "modelCard"

    readonly property Captions captions: App.captions

    Column {
        id: body
        x: (card.width - width) / 2
        y: Math.max(0, (card.height - 48 - height) / 2)
        width: Math.min(440, card.width - 24)
        spacing: 14

        Text {
            objectName: "cardTitle"
            width: parent.width
            text: Kit.T("Captions for Podcasts", Kit.language)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 24
            font.weight: 800
            font.letterSpacing: -0.3
        }
        Text {
            objectName: "cardText"
            width: parent.width
            text: card.captions.offerText()
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 14
            lineHeight: 1.6
        }

        Item {
            objectName: "downloadBar"
            visible: card.captions.downloading
            width: parent.width
            height: 12
            Rectangle {
                y: 6
                width: parent.width
                height: 6
                radius: 3
                color: Qt.rgba(1, 1, 1, 0.14)
                Rectangle {
                    objectName: "barFill"
                    height: 6
                    radius: 3
                    color: Qt.rgba(1, 1, 1, 0.85)
                    width: card.captions.total < 1 ? 0 : parent.width * Math.min(1, card.captions.done / card.captions.total)
                }
            }
        }
        Item {
            visible: card.captions.downloading
            width: parent.width
            height: cancel.height
            Text {
                objectName: "progress"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - cancel.width - 12
                elide: Text.ElideRight
                text: card.captions.progress
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 13
                // The digits keep their width as they count.
                font.family: "JetBrains Mono"
            }
            PillButton {
                id: cancel
                objectName: "cancelDownload"
                anchors.right: parent.right
                label: Kit.T("Cancel", Kit.language)
                fill: "#24ffffff/#24ffffff"
                textColor: "white"
                onClicked: card.captions.cancelModelDownload()
            }
        }

        Text {
            objectName: "cardError"
            visible: !card.captions.downloading && card.captions.error !== ""
            width: parent.width
            text: card.captions.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#f28b8d"
            font.pixelSize: 13
        }
        Item {
            visible: !card.captions.downloading
            width: parent.width
            height: download.height + 6
            PillButton {
                id: download
                objectName: "downloadModel"
                y: 6
                label: card.captions.error !== "" ? Kit.T("Retry", Kit.language) : Kit.T("Download Model", Kit.language)
                fill: "#ffffff/#ffffff"
                textColor: "#141416"
                onClicked: card.captions.startModelDownload()
            }
        }
    }
}
