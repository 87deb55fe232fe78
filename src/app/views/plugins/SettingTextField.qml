pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// A setting's plain field: Enter or leaving it keeps what the user typed.
TextField {
    id: plain

    // The setting this control edits.
    required property SourceSetting setting

    SettingFacts {
        id: facts
        library: plain.setting.library
        key: plain.setting.key
    }

    objectName: "value"
    width: Math.min(320, plain.setting.width)
    font.pixelSize: Kit.type.body
    color: Kit.pal.text
    placeholderTextColor: Kit.pal.faint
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
        border.color: plain.activeFocus ? Kit.pal.muted : Kit.pal.line
    }
    Accessible.name: plain.setting.info.label
    text: facts.fieldText
    // Leaving the field shows what is kept.
    onActiveFocusChanged: facts.reread()
    onTextEdited: plain.setting.ss.typeField(plain.setting.library, plain.setting.key, plain.text)
    onEditingFinished: plain.setting.ss.keepSetting(plain.setting.library, plain.setting.key)
}
