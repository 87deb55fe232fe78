pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// A setting's switch and its label.
Row {
    id: row

    // The setting this control edits.
    required property SourceSetting setting

    spacing: 10
    Switch {
        id: toggle
        objectName: "value"
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: row.setting.info.label
        enabled: !row.setting.saving
        opacity: enabled ? 1 : 0.6
        padding: 0
        implicitWidth: implicitIndicatorWidth
        implicitHeight: implicitIndicatorHeight
        checked: row.setting.edit.value === "true"
        // Drawn in the app's colours: the dialog's popup does not pass
        // the window's theme on to stock controls.
        indicator: Rectangle {
            implicitWidth: 38
            implicitHeight: 22
            x: toggle.leftPadding
            y: (toggle.height - height) / 2
            radius: height / 2
            color: toggle.checked ? Kit.pal.accent : Kit.pal.subtle
            border.width: toggle.checked ? 0 : 1
            border.color: toggle.visualFocus ? Kit.pal.muted : Kit.pal.line
            Rectangle {
                width: 18
                height: 18
                radius: 9
                x: toggle.checked ? parent.width - width - 2 : 2
                y: 2
                color: toggle.checked ? Kit.pal.onAccent : Kit.pal.bg
                border.width: toggle.checked ? 0 : 1
                border.color: Kit.pal.line
            }
        }
        contentItem: Item {}
        onToggled: {
            const want = toggle.checked
            row.setting.ss.flip(row.setting.library, row.setting.key, want)
            toggle.checked = Qt.binding(() => row.setting.edit.value === "true")
        }
    }
    Text {
        objectName: "switchLabel"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.setting.width - toggle.width - 10)
        text: row.setting.info.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.body
        font.weight: 500
        color: Kit.pal.text
    }
}
