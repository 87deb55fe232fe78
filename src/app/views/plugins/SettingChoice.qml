pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// A setting's choice list.
ComboBox {
    id: choice

    // The setting this control edits.
    required property SourceSetting setting

    objectName: "value"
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
    width: Math.min(Math.max(120, widest + leftPadding + rightPadding), choice.setting.width)
    enabled: !choice.setting.saving
    opacity: enabled ? 1 : 0.6
    font.pixelSize: Kit.type.body
    leftPadding: 10
    rightPadding: 10 + 12 + 8
    topPadding: 7
    bottomPadding: 7
    Accessible.name: choice.setting.info.label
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
    model: choice.setting.facts.entries
    currentIndex: choice.setting.facts.chosen
    onActivated: index => {
        choice.setting.ss.chooseEntry(choice.setting.library, choice.setting.key, choice.textAt(index))
        choice.currentIndex = Qt.binding(() => choice.setting.facts.chosen)
    }
}
