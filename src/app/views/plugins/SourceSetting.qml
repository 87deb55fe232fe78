pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// One declared setting of a source: a switch, a choice list or a password
// field when its type and data fit, else a plain field; then the Save and
// Discard buttons where they apply, its help and its link.
Column {
    id: setting

    required property Library library
    required property var info
    readonly property SourceSettings ss: App.sources.settings
    readonly property string key: info.key
    readonly property string control: info.control
    readonly property bool typed: control !== "text"
    readonly property var edit: settingFacts.edit
    readonly property SettingFacts facts: settingFacts
    readonly property bool saving: typed && edit.saving === true

    SettingFacts {
        id: settingFacts
        library: setting.library
        key: setting.key
        typed: setting.typed
    }

    objectName: key
    spacing: 4

    Text {
        objectName: "label"
        visible: setting.control !== "boolean"
        width: parent.width
        text: setting.info.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.body
        font.weight: 500
        color: Kit.pal.text
    }

    // Only the control of the setting's kind is built: a body of a dozen
    // settings is made as the dialog opens, within its first frame.
    Loader {
        Component.onCompleted: setSource(setting.control === "boolean" ? "SettingSwitch.qml"
                                         : setting.control === "password" ? "SettingPassword.qml"
                                         : setting.control === "select" ? "SettingChoice.qml" : "SettingTextField.qml",
                                         { setting: setting })
    }

    // Most settings never show their buttons or a link: those are made only
    // while they show, so a body of a dozen settings builds in fewer items.
    Loader {
        objectName: "buttons"
        readonly property bool wanted: setting.typed && (setting.control === "password" || setting.edit.failed === true)
        active: wanted
        visible: wanted
        Component.onCompleted: setSource("SettingButtons.qml", { setting: setting })
    }

    Text {
        objectName: "help"
        visible: text !== ""
        width: parent.width
        text: setting.info.help
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.type.small
        lineHeight: 1.4
        color: Kit.pal.muted
    }
    Loader {
        active: setting.info.link !== ""
        visible: active
        Component.onCompleted: setSource("SettingLink.qml", { setting: setting })
    }
}
