pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// One navigation button of the header. Active while its page is shown and
// the now-playing view is not; a browse page also needs its own page id.
HeaderButton {
    id: root

    required property int index
    required property var modelData

    readonly property bool active: HeaderViews.actives[index] === true

    label: modelData.label
    glyph: modelData.icon
    size: 14
    implicitWidth: 30
    implicitHeight: 30
    color: active ? Kit.pal.onButton : Kit.pal.muted
    fill: active ? Kit.pal.button : "transparent"
    hoverFill: active ? Kit.pal.button : Kit.pal.hover
    onClicked: HeaderViews.openItem(index)
}
