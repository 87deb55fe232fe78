pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// One action button of the header (search, plug-ins, settings). The caller
// keys it, says when it is active and handles its click.
HeaderButton {
    id: root

    property bool active: false

    size: 15
    implicitWidth: 32
    implicitHeight: 32
    color: active ? Kit.pal.text : Kit.pal.muted
    fill: active ? Kit.pal.press : "transparent"
}
