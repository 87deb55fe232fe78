import QtQuick
import QtQuick.Controls

// A tooltip that shows its text as typed. The style's own draws markup, and
// a tip may carry a name from a plug-in, a tag or a station.
ToolTip {
    id: tip

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
