import QtQuick
import Vozo
import Vozo.Kit

// A plug-in card's status word: Off, Signed In, Signed Out or Installed.
Item {
    id: badge

    required property Library library
    // 0 off, 1 signed in, 2 signed out, 3 installed.
    readonly property int shownState: facts.status

    PluginFacts {
        id: facts
        library: badge.library
    }

    implicitWidth: shown.implicitWidth
    implicitHeight: 28
    Loader {
        id: shown
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: badge.shownState === 0 ? off : badge.shownState === 1 ? signedIn : badge.shownState === 2 ? signedOut : installed
    }
    Component {
        id: off
        Text {
            objectName: "statusWord"
            text: Kit.T("Off", Kit.language)
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            color: Kit.pal.faint
        }
    }
    Component {
        id: signedIn
        CheckChip { objectName: "statusWord"; text: Kit.T("Signed In", Kit.language) }
    }
    Component {
        id: signedOut
        Text {
            objectName: "statusWord"
            text: Kit.T("Signed Out", Kit.language)
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.small
            color: Kit.pal.muted
        }
    }
    Component {
        id: installed
        CheckChip { objectName: "statusWord"; glyphSize: 12.5; color: Kit.pal.muted; text: Kit.T("Installed", Kit.language) }
    }
}
