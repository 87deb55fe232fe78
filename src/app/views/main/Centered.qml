pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vozo

// A page's message in place of content it cannot show: the text, the one
// button that fixes the cause, and Retry where the page can try again.
// Centred in the height the page gives it, clear of the header above and
// the player bar below.
Item {
    id: root
    objectName: "centered"

    property string message
    // What Retry runs; without it there is no Retry.
    property var retry: null

    // The header's room, judged from the page shown when the message is made.
    property int topInset: 52
    readonly property int bottomInset: 84
    Component.onCompleted: topInset = App.router.page === Pages.Home ? 88 : 52

    implicitWidth: column.implicitWidth
    implicitHeight: topInset + column.implicitHeight + bottomInset
    Layout.fillHeight: true
    Layout.fillWidth: true

    Item {
        anchors.fill: parent
        anchors.topMargin: root.topInset
        anchors.bottomMargin: root.bottomInset

        Column {
            id: column
            anchors.centerIn: parent
            width: Math.min(520, root.width)
            spacing: 12

            Text {
                objectName: "message"
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Kit.pal.muted
                font.pixelSize: Kit.type.body
            }
            Row {
                objectName: "remedies"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Remedy {}
                PillButton {
                    objectName: "retry"
                    visible: typeof root.retry === "function"
                    label: Kit.T("Retry", Kit.language)
                    // Plain beside the remedy's accent.
                    fill: "subtle"
                    textColor: Kit.pal.text
                    // A callback handed in: qmllint cannot know it is one.
                    onClicked: root.retry()  // qmllint disable
                }
            }
        }
    }
}
