pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo.Kit

// The plug-ins page's search field; `text` is its owner's, written on every
// edit through `edited`.
Rectangle {
    id: field

    property string text
    signal edited(string text)

    readonly property bool hasText: text !== ""

    implicitWidth: 224
    implicitHeight: 32
    radius: 16
    border.width: 1
    color: input.activeFocus ? Kit.pal.bg : Kit.pal.sidebar
    border.color: input.activeFocus ? Kit.pal.accent : Kit.pal.line

    TextInput {
        id: input
        objectName: "input"
        anchors.fill: parent
        leftPadding: 30
        rightPadding: field.hasText ? 28 : 12
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: Kit.type.small
        color: Kit.pal.text
        selectionColor: Kit.pal.accent
        selectedTextColor: Kit.pal.onAccent
        clip: true
        text: field.text
        Accessible.name: Kit.T("Search Plugins", Kit.language)
        onTextEdited: field.edited(text)

        Text {
            objectName: "placeholder"
            x: input.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text === ""
            text: Kit.T("Search Plugins", Kit.language)
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            color: Kit.pal.faint
        }
    }
    Icon {
        x: 11
        y: 9.5
        width: 13
        height: 13
        name: "search"
        color: Kit.pal.muted
    }
    T.AbstractButton {
        id: clear
        objectName: "clear"
        visible: field.hasText
        x: field.width - width - 5
        y: 5
        width: 22
        height: 22
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.name: Kit.T("Clear Search", Kit.language)
        Accessible.role: Accessible.Button
        contentItem: Item {
            Rectangle {
                anchors.centerIn: parent
                width: 14
                height: 14
                radius: 7
                color: clear.hovered ? Kit.pal.muted : Kit.pal.faint
                Icon {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    name: "x"
                    button: clear
                    color: Kit.pal.bg
                }
            }
        }
        onClicked: field.edited("")
    }
}
