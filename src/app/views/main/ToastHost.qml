pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// Shows App.shell.toast for a few seconds, then hands the text back, so the same
// notice given again later shows again.
Rectangle {
    id: host
    objectName: "toastHost"
    property string text: ""
    // How long a toast stays.
    property int lifetimeMs: 4000
    visible: opacity > 0
    opacity: Number(fade.value)
    width: label.implicitWidth + 32
    height: 40
    radius: 12
    color: Kit.pal.text
    border.color: Kit.pal.line

    MotionValue {
        id: fade
        duration: 180
        nonMotion: true
        target: host.text.length > 0 ? 1 : 0
    }
    Timer {
        id: lifetime
        interval: host.lifetimeMs
        onTriggered: {
            if (App.shell.toast === host.text)
                App.shell.takeToast()
            host.text = ""
        }
    }
    Connections {
        target: App.shell
        function onToastChanged() {
            if (App.shell.toast.length === 0)
                return
            host.text = App.shell.toast
            lifetime.restart()
        }
    }
    Text {
        id: label
        objectName: "toast"
        anchors.centerIn: parent
        text: host.text
        textFormat: Text.PlainText
        color: Kit.pal.bg
        font.pixelSize: Kit.type.bodyLarge
        font.weight: Font.Medium
    }
}
