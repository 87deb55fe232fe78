pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// One declared setting of a source: a switch, a choice list or a password
// field when its type and data fit, else a plain field; then the Save and
// Discard buttons where they apply, its help and its link.
Column {
    id: setting

    required property Library library
    required property var info
    readonly property SourceSettings ss: App.sourceSettings
    readonly property string key: info.key
    readonly property string control: info.control
    readonly property bool typed: control !== "text"
    readonly property var edit: {
        void ss.rev
        void App.pluginPage.libsRev
        return typed ? ss.edit(library, key) : ({})
    }
    readonly property bool saving: typed && edit.saving === true

    objectName: key
    spacing: 4

    Text {
        objectName: "label"
        visible: setting.control !== "boolean"
        width: parent.width
        text: setting.info.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        font.weight: 500
        color: Kit.pal.text
    }

    // A plain field: Enter or leaving it keeps what the user typed.
    TextField {
        id: plain
        objectName: "value"
        visible: setting.control === "text"
        width: Math.min(320, setting.width)
        font.pixelSize: 13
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
        Accessible.name: setting.info.label
        text: {
            void setting.ss.rev
            void App.pluginPage.libsRev
            void plain.activeFocus
            return setting.control === "text" ? setting.ss.fieldText(setting.library, setting.key) : ""
        }
        onTextEdited: setting.ss.typeField(setting.library, setting.key, plain.text)
        onEditingFinished: setting.ss.keepSetting(setting.library, setting.key)
    }

    Row {
        visible: setting.control === "boolean"
        spacing: 10
        Switch {
            id: toggle
            objectName: "value"
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: setting.info.label
            enabled: !setting.saving
            opacity: enabled ? 1 : 0.6
            padding: 0
            implicitWidth: implicitIndicatorWidth
            implicitHeight: implicitIndicatorHeight
            checked: setting.edit.value === "true"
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
                setting.ss.flip(setting.library, setting.key, want)
                toggle.checked = Qt.binding(() => setting.edit.value === "true")
            }
        }
        Text {
            objectName: "switchLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, setting.width - toggle.width - 10)
            text: setting.info.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: 500
            color: Kit.pal.text
        }
    }

    // Typing changes the edit only; Save writes it.
    TextField {
        id: secret
        objectName: "value"
        visible: setting.control === "password"
        width: Math.min(320, setting.width)
        font.pixelSize: 13
        echoMode: TextInput.Password
        enabled: !setting.saving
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
        Accessible.name: setting.info.label
        text: setting.control === "password" ? setting.edit.value : ""
        onTextEdited: setting.ss.typePassword(setting.library, setting.key, secret.text)
    }

    ComboBox {
        id: choice
        objectName: "value"
        visible: setting.control === "select"
        // As wide as its longest entry, so the value shown is never cut.
        readonly property real widest: {
            let most = 0
            const entries = choice.model
            for (let i = 0; i < entries.length; ++i)
                most = Math.max(most, Math.ceil(measure.advanceWidth(String(entries[i]))))
            return most
        }
        FontMetrics {
            id: measure
            font: choice.font
        }
        width: Math.min(Math.max(120, widest + leftPadding + rightPadding), setting.width)
        enabled: !setting.saving
        opacity: enabled ? 1 : 0.6
        font.pixelSize: 13
        leftPadding: 10
        rightPadding: 10 + 12 + 8
        topPadding: 7
        bottomPadding: 7
        Accessible.name: setting.info.label
        // Drawn in the app's colours, as the fields beside it are.
        background: Rectangle {
            implicitWidth: 120
            radius: 8
            color: choice.pressed ? Kit.pal.press : choice.hovered ? Kit.pal.hover : Kit.pal.subtle
            border.width: 1
            border.color: choice.visualFocus || choice.popup.visible ? Kit.pal.muted : Kit.pal.line
        }
        contentItem: Text {
            text: choice.displayText
            textFormat: Text.PlainText
            font: choice.font
            color: Kit.pal.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: Icon {
            x: choice.width - width - 10
            y: (choice.height - height) / 2
            width: 12
            height: 12
            name: "chevron-down"
            color: Kit.pal.muted
        }
        delegate: ItemDelegate {
            id: entry
            required property int index
            required property var modelData
            width: ListView.view ? ListView.view.width : implicitWidth
            font: choice.font
            leftPadding: 10
            rightPadding: 10
            highlighted: choice.highlightedIndex === index
            background: Rectangle {
                radius: 6
                color: entry.highlighted || entry.hovered ? Kit.pal.menuHighlight : "transparent"
            }
            contentItem: Text {
                text: entry.modelData
                textFormat: Text.PlainText
                font: entry.font
                color: entry.highlighted || entry.hovered ? Kit.pal.menuHighlightText : Kit.pal.menuText
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
        popup: Popup {
            y: choice.height + 4
            width: Math.max(choice.width, contentItem.implicitWidth + 8)
            implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
            padding: 4
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                implicitWidth: choice.implicitWidth
                model: choice.popup.visible ? choice.delegateModel : null
                currentIndex: choice.highlightedIndex
            }
            background: Rectangle {
                radius: 8
                color: Kit.pal.menuSurface
                border.width: 1
                border.color: Kit.pal.menuBorder
            }
        }
        model: {
            void setting.edit
            return setting.control === "select" ? setting.ss.selectEntries(setting.library, setting.key) : []
        }
        currentIndex: {
            void setting.edit
            return setting.control === "select" ? setting.ss.selectIndex(setting.library, setting.key) : -1
        }
        onActivated: index => {
            setting.ss.chooseEntry(setting.library, setting.key, choice.textAt(index))
            choice.currentIndex = Qt.binding(() => {
                void setting.edit
                return setting.ss.selectIndex(setting.library, setting.key)
            })
        }
    }

    Row {
        objectName: "buttons"
        visible: setting.typed && (setting.control === "password" || setting.edit.failed === true)
        spacing: 8
        topPadding: 4
        PillButton {
            objectName: "save"
            label: Kit.T("Save changes", Kit.language)
            implicitHeight: 30
            enabled: setting.edit.buttons === true
            opacity: enabled ? 1 : 0.5
            onClicked: setting.ss.save(setting.library, setting.key)
        }
        PillButton {
            objectName: "discard"
            label: Kit.T("Discard changes", Kit.language)
            implicitHeight: 30
            fill: "subtle"
            textColor: Kit.pal.text
            enabled: setting.edit.buttons === true
            opacity: enabled ? 1 : 0.5
            onClicked: setting.ss.discard(setting.library, setting.key)
        }
    }

    Text {
        objectName: "help"
        visible: text !== ""
        width: parent.width
        text: setting.info.help
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        lineHeight: 1.4
        color: Kit.pal.muted
    }
    SettingLink {
        visible: address !== ""
        address: setting.info.link
    }
}
