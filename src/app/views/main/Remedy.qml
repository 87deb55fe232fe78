import QtQuick
import Vozo

// The button that fixes why the current source's page cannot show: Sign In
// while it is signed out, else Open Plugins while its plug-in needs setting
// up, else nothing. Follows the source's account as it changes.
PillButton {
    id: root

    // The source of the page, taken when the button is made.
    property Library lib: null
    Component.onCompleted: lib = App.sources.current

    readonly property string kind: lib ? lib.remedy : ""
    objectName: kind
    visible: kind !== ""
    // The primary look: the accent.
    fill: "accent"
    textColor: Kit.pal.onAccent
    label: kind === "sign-in" ? Kit.T("Sign In", Kit.language) : Kit.T("Open Plugins", Kit.language)
    onClicked: App.sources.applyRemedy(lib)
}
