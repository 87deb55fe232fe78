pragma ComponentBehavior: Bound
import QtQuick
import Vozo.Kit

// The foot of a plug-in dialog: "Cancel" and, when given, the confirm pill,
// pushed to the right. The confirm pill fades while it is disabled, and a
// click reaches `confirmed` only while it is enabled.
Item {
    id: foot

    property string confirmLabel
    property string confirmAccessible: confirmLabel
    property bool confirmShown: true
    property bool confirmEnabled: true
    // The confirm pill's fill: "button", or a colour pair for a danger pill.
    property string confirmFill: "button"
    property color confirmText: Kit.pal.onButton
    signal cancelled()
    signal confirmed()

    width: parent ? parent.width : 0
    height: row.height

    Row {
        id: row
        anchors.right: parent.right
        spacing: 10

        PillButton {
            objectName: "cancel"
            label: Kit.T("Cancel", Kit.language)
            fill: "subtle"
            textColor: Kit.pal.text
            onClicked: foot.cancelled()
        }
        PillButton {
            objectName: "confirm"
            visible: foot.confirmShown
            label: foot.confirmLabel
            Accessible.name: foot.confirmAccessible
            fill: foot.confirmFill
            textColor: foot.confirmText
            opacity: foot.confirmEnabled ? 1 : 0.5
            onClicked: if (foot.confirmEnabled) foot.confirmed()
        }
    }
}
