pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vozo.Kit

// The root of a window's content: stock controls inside it take the kit's
// theme for the current appearance (selection in the accent, the palette's
// ground, text and lines).
Pane {
    padding: 0
    // A map until the state is typed: qmllint cannot see its keys.
    // qmllint disable
    palette.window: Kit.theme.window
    palette.windowText: Kit.theme.windowText
    palette.base: Kit.theme.base
    palette.alternateBase: Kit.theme.alternateBase
    palette.text: Kit.theme.text
    palette.button: Kit.theme.button
    palette.buttonText: Kit.theme.buttonText
    palette.placeholderText: Kit.theme.placeholderText
    palette.mid: Kit.theme.mid
    palette.highlight: Kit.theme.highlight
    palette.highlightedText: Kit.theme.highlightedText
    palette.link: Kit.theme.link
    palette.brightText: Kit.theme.brightText
    palette.toolTipBase: Kit.theme.toolTipBase
    palette.toolTipText: Kit.theme.toolTipText
    // qmllint enable
    background: Rectangle { objectName: "ground"; color: Kit.pal.bg }
}
