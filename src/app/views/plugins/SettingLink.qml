pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// A setting's link, shown as the plain address the plug-in gave; only web
// addresses open, in the browser.
T.AbstractButton {
    id: link
    objectName: "link"

    // The setting whose link this is.
    required property SourceSetting setting
    readonly property string address: setting.info.link

    width: Math.min(implicitWidth, setting.width)
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: address
    Accessible.role: Accessible.Link
    contentItem: Text {
        objectName: "linkText"
        text: link.address
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Kit.type.small
        font.underline: link.hovered
        color: Kit.pal.accent
    }
    onClicked: App.pluginDetail.openLink(address)
}
