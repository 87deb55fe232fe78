import QtQuick
import QtQuick.Controls

// A settings switch: shows `on` and tells a flip through `flipped`; it then
// shows what is stored again, whatever the flip did.
Switch {
    id: root

    property string key
    property string label
    property bool on
    signal flipped(bool on)

    objectName: key
    Accessible.name: label
    checked: on
    onToggled: {
        const want = checked
        root.flipped(want)
        checked = Qt.binding(() => root.on)
    }
}
