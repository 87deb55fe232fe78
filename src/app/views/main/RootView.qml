pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// A stand-in for the root view: the current source and what the player is
// doing, until the pages exist.
Item {
    id: root
    readonly property color text: App.dark ? "#f4f4f5" : "#09090b"
    readonly property color muted: App.dark ? "#b0b0b9" : "#71717a"

    Column {
        anchors.centerIn: parent
        spacing: 10

        Text {
            objectName: "sourceName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: App.library ? App.library.name : ""
            textFormat: Text.PlainText
            color: root.text
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "playerLine"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            color: root.muted
            font.pixelSize: 15
            text: {
                const ps = App.ps
                if (!ps.hasTrack)
                    return qsTr("Nothing playing")
                const who = ps.artists.length > 0 ? ps.title + " · " + ps.artists : ps.title
                if (ps.err.length > 0)
                    return who + " — " + ps.err
                return (ps.loading ? "… " : ps.playing ? "▶ " : "❚❚ ") + who
            }
        }
    }

    Text {
        objectName: "toast"
        visible: App.toast.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        text: App.toast
        textFormat: Text.PlainText
        color: root.text
    }
}
