import QtQuick
import QtQuick.Controls
import Vozo.Kit
import Vozo.Core
// The rows and texts come from C++ as maps until they are typed: qmllint
// cannot see their keys.
// qmllint disable

// Not bound: its controls are made by a Loader, which Qt 6.4 refuses for
// bound components.
// One row: its label and help, and its control at the right end, showing
// what its SettingState reads from the settings window.
Item {
    id: row
    required property var entry
    readonly property SettingsWindow sw: App.settingsWindow
    readonly property string key: entry.key ?? ""
    readonly property bool off: setting.disabled

    SettingState {
        id: setting
        window: row.sw
        key: row.key
    }

    objectName: "row-" + key
    implicitHeight: Math.max(52, texts.height + 28, control.height + 28)
    width: parent ? parent.width : 0

    Column {
        id: texts
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 32 - 16 - control.width
        spacing: 3
        Text {
            width: parent.width
            text: row.entry.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.type.bodyLarge
            font.weight: 500
            color: Kit.pal.text
        }
        Text {
            objectName: "help-" + row.key
            visible: text !== ""
            width: parent.width
            text: setting.liveHelp !== "" ? setting.liveHelp : row.entry.help
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.type.small
            lineHeight: 1.45
            color: Kit.pal.muted
        }
    }

    Loader {
        id: control
        active: !row.entry.block
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: row.entry.kind === "switch" ? toggle
                       : row.entry.kind === "select" ? select
                       : row.entry.kind === "segmented" ? segmented
                       : row.entry.kind === "capsule" ? capsule : live
    }

    Component {
        id: toggle
        Switch {
            id: switchControl
            objectName: row.key
            Accessible.name: row.entry.label
            enabled: !row.off
            checked: setting.on
            onToggled: {
                row.sw.flip(row.key, switchControl.checked)
                // Keeps showing what is stored, whatever the flip did.
                switchControl.checked = Qt.binding(() => setting.on)
            }
        }
    }
    Component {
        id: select
        ComboBox {
            id: selectControl
            objectName: row.key
            width: 170
            Accessible.name: row.entry.label
            enabled: !row.off
            model: row.entry.options
            currentIndex: setting.index
            onActivated: (i) => {
                row.sw.pick(row.key, i)
                selectControl.currentIndex = Qt.binding(() => setting.index)
            }
        }
    }
    Component {
        id: segmented
        Segmented {
            id: segmentedControl
            objectName: row.key
            enabled: !row.off
            labels: row.entry.options
            value: setting.index
            onActivated: (v) => {
                row.sw.pick(row.key, v)
                segmentedControl.value = Qt.binding(() => setting.index)
            }
        }
    }
    Component {
        id: capsule
        SettingsCapsuleButton {
            objectName: row.key
            label: row.entry.buttonLabel
            icon: row.entry.icon
            primary: row.entry.primary
            enabled: !row.off
            onClicked: row.sw.press(row.key)
        }
    }
    Component {
        id: live
        Text {
            objectName: row.key
            text: setting.liveText
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            color: Kit.pal.muted
        }
    }
}
