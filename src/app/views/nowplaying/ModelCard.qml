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
            font.pixelSize: Kit.type.headline
            font.weight: 800
            font.letterSpacing: -0.3
        }
        Text {
            objectName: "cardText"
            width: parent.width
            text: card.captions.offerText()
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Kit.pal.darkTextSoft
            font.pixelSize: Kit.type.bodyLarge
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
                color: Kit.pal.darkSelected
                Rectangle {
                    objectName: "barFill"
                    height: 6
                    radius: 3
                    color: Kit.pal.darkTextStrong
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
                color: Kit.pal.darkTextFaint
                font.pixelSize: Kit.type.body
                // The digits keep their width as they count.
                font.family: "JetBrains Mono"
            }
            PillButton {
                id: cancel
                objectName: "cancelDownload"
                anchors.right: parent.right
                label: Kit.T("Cancel", Kit.language)
                fill: "darkPill"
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
            color: Kit.pal.darkTextError
            font.pixelSize: Kit.type.body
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
                fill: "white"
                textColor: Kit.pal.modelButtonInk
                onClicked: card.captions.startModelDownload()
            }
        }
    }
}
