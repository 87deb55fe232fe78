pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// A setting's Save and Discard buttons.
Row {
    id: buttons

    // The setting these buttons write or restore.
    required property SourceSetting setting

    spacing: 8
    topPadding: 4
    PillButton {
        objectName: "save"
        label: Kit.T("Save changes", Kit.language)
        implicitHeight: 30
        enabled: buttons.setting.edit.buttons === true
        opacity: enabled ? 1 : 0.5
        onClicked: buttons.setting.ss.save(buttons.setting.library, buttons.setting.key)
    }
    PillButton {
        objectName: "discard"
        label: Kit.T("Discard changes", Kit.language)
        implicitHeight: 30
        fill: "subtle"
        textColor: Kit.pal.text
        enabled: buttons.setting.edit.buttons === true
        opacity: enabled ? 1 : 0.5
        onClicked: buttons.setting.ss.discard(buttons.setting.library, buttons.setting.key)
    }
}
