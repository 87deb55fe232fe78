pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// A setting's password field: typing changes the edit only; Save writes it.
TextField {
    id: secret

    // The setting this control edits.
    required property SourceSetting setting

    objectName: "value"
    width: Math.min(320, secret.setting.width)
    font.pixelSize: Kit.type.body
    echoMode: TextInput.Password
    enabled: !secret.setting.saving
    opacity: enabled ? 1 : 0.6
    color: Kit.pal.text
    selectionColor: Kit.pal.accent
    selectedTextColor: Kit.pal.onAccent
    leftPadding: 10
    rightPadding: 10
    topPadding: 7
    bottomPadding: 7
    background: Rectangle {
        radius: 8
        color: Kit.pal.subtle
        border.width: 1
        border.color: secret.activeFocus ? Kit.pal.muted : Kit.pal.line
    }
    Accessible.name: secret.setting.info.label
    text: secret.setting.edit.value
    onTextEdited: secret.setting.ss.typePassword(secret.setting.library, secret.setting.key, secret.text)
}
