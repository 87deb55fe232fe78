pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vozo
import Vozo.Kit

// The detail of an installed source: identity, facts and actions on the
// left; description, id, features, permissions, folders and settings on
// the scrolling right.
Item {
    id: content
    objectName: "installedDetail"

    required property Library library
    readonly property PluginDetail detail: App.pluginDetail
    readonly property PluginPage pp: App.pluginPage
    readonly property PluginInstaller inst: App.pluginInstaller

    // Worked out once per build.
    readonly property bool local: detail.isLocal(library)
    readonly property bool plugin: detail.isPlugin(library)
    readonly property string word: detail.originWord(library)
    readonly property string fromLabel: detail.originLabel(library)
    readonly property string fromLink: detail.originLink(library)
    readonly property string version: detail.versionText(library)
    readonly property bool asks: detail.hasPermissions(library)
    readonly property bool checks: detail.canCheck(library)
    readonly property var settings: App.sources.settings.settingsOf(library)
    // A source's settings are made once the body's first frame is on
    // screen: a dozen of them cost as much as the rest of the body, in the
    // frame in which the dialog opens and the panel is still all but clear,
    // and most of them lie below the right column's first screenful. The third
    // frame is prepared only after the first has been drawn; making them for
    // the second would take the processor from the drawing of the first.
    property int framesToWait: 3
    readonly property bool settingsMade: framesToWait <= 0
    Connections {
        target: content.Window.window
        enabled: !content.settingsMade
        function onAfterAnimating() {
            content.framesToWait -= 1
            if (!content.settingsMade)
                content.Window.window.update()
        }
    }

    // Read again as the sources change.
    readonly property int status: facts.detailStatus

    PluginFacts {
        id: facts
        library: content.library
    }
    property var folders: detail.folders()
    Connections {
        target: content.pp
        // The same paths in the same order keep their rows.
        function onLibsRevChanged() {
            const next = content.detail.folders()
            if (JSON.stringify(next) !== JSON.stringify(content.folders))
                content.folders = next
        }
    }

    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight + 44)

    Rectangle {
        id: left
        objectName: "detailLeft"
        width: 224
        height: parent.height
        color: Kit.pal.sidebar
        implicitHeight: identity.implicitHeight + actions.implicitHeight + 44 + 20

        Column {
            id: identity
            x: 22
            y: 22
            width: parent.width - 44
            spacing: 10

            Rectangle {
                visible: content.local
                width: 56
                height: 56
                radius: 14
                color: Kit.pal.pluginIconBack
                Icon { anchors.centerIn: parent; width: 26; height: 26; name: "music-2"; color: Kit.pal.text }
            }
            PluginIconTray {
                visible: !content.local
                library: content.library
                size: 56
                radius: 14
            }
            Column {
                width: parent.width
                spacing: 4
                Text {
                    objectName: "detailName"
                    width: parent.width
                    text: content.local ? Kit.T("Local Files", Kit.language) : content.library.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: Kit.type.subtitle
                    font.weight: 700
                    color: Kit.pal.text
                }
                CheckChip {
                    objectName: "originWord"
                    glyphSize: 12.5
                    text: content.word
                }
            }
            Column {
                objectName: "facts"
                width: parent.width
                topPadding: 8
                spacing: 8
                DetailFactRow {
                    objectName: "versionFact"
                    visible: content.version !== ""
                    label: Kit.T("Version", Kit.language)
                    Text {
                        objectName: "factValue"
                        text: content.version
                        textFormat: Text.PlainText
                        // "Built-in" is a word, not a version number.
                        font.family: content.local && content.version === Kit.T("Built-in", Kit.language) ? "Inter" : "JetBrains Mono"
                        font.pixelSize: Kit.type.small
                        color: Kit.pal.text
                    }
                }
                DetailFactRow {
                    objectName: "statusFact"
                    label: Kit.T("Status", Kit.language)
                    Text {
                        objectName: "factValue"
                        text: facts.detailStatusText
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.type.small
                        font.weight: 500
                        color: content.status === 0 ? Kit.pal.successGreen : Kit.pal.muted
                    }
                }
                DetailFactRow {
                    id: accountFact
                    objectName: "accountFact"
                    visible: content.detail.hasAccountFact(content.library)
                    label: Kit.T("Account", Kit.language)
                    readonly property bool has: facts.accountText !== Kit.T("Signed Out", Kit.language)
                    Text {
                        objectName: "factValue"
                        width: Math.min(implicitWidth, accountFact.width - 60)
                        text: facts.accountText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Kit.type.small
                        font.weight: 500
                        color: accountFact.has ? Kit.pal.text : Kit.pal.muted
                    }
                }
            }
        }

        Column {
            id: actions
            x: 22
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 22
            width: parent.width - 44
            spacing: 8

            T.AbstractButton {
                id: primary
                objectName: "detail-primary"
                readonly property string label: facts.primaryLabel
                width: parent.width
                implicitHeight: 36
                padding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.name: label
                Accessible.role: Accessible.Button
                scale: press.value
                MotionValue {
                    id: press
                    spring: 500
                    bounce: 0.15
                    target: primary.pressed && !Kit.reduceMotion ? 0.97 : 1
                }
                background: Rectangle {
                    radius: 18
                    color: primary.hovered ? Kit.pal.buttonHover : Kit.pal.button
                }
                contentItem: Text {
                    text: primary.label
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Kit.type.body
                    font.weight: 600
                    color: Kit.pal.onButton
                    maximumLineCount: 1
                }
                onClicked: content.detail.primary(content.library)
            }
            DetailOutlineButton {
                objectName: "detail-sign-in"
                visible: facts.accountAction === "signIn"
                label: Kit.T("Sign In", Kit.language)
                onClicked: content.detail.signIn(content.library)
            }
            DetailOutlineButton {
                objectName: "detail-add-folder"
                visible: content.local
                label: Kit.T("Add Folder…", Kit.language)
                onClicked: App.sources.addMusicFolder()
            }
            DetailOutlineButton {
                objectName: "detail-rescan"
                visible: content.local && content.folders.length > 0
                label: Kit.T("Rescan", Kit.language)
                onClicked: content.detail.rescan()
            }
            DetailOutlineButton {
                objectName: "detail-check-update"
                visible: content.checks
                label: Kit.T("Check for Updates", Kit.language)
                onClicked: content.inst.checkPluginUpdate(content.library)
            }
            DetailOutlineButton {
                objectName: "detail-show-folder"
                visible: content.plugin
                label: Kit.T("Show Folder", Kit.language)
                onClicked: content.inst.showFolder(content.library)
            }
            T.AbstractButton {
                id: remove
                objectName: "detail-remove"
                visible: content.plugin
                enabled: facts.detailRemovable
                opacity: enabled ? 1 : 0.4
                width: parent.width
                implicitHeight: 34
                padding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.name: Kit.T("Remove Plugin", Kit.language)
                Accessible.role: Accessible.Button
                scale: pressed && !Kit.reduceMotion ? 0.97 : 1
                background: Rectangle {
                    radius: 17
                    color: remove.hovered && remove.enabled ? Kit.pal.dangerTint : "transparent"
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 13.5
                            height: 13.5
                            name: "trash"
                            color: Kit.pal.dangerText
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Kit.T("Remove Plugin", Kit.language)
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.type.body
                            font.weight: 500
                            color: Kit.pal.dangerText
                        }
                    }
                }
                onClicked: content.detail.remove(content.library)
            }
        }
    }
    Rectangle {
        id: rule
        x: left.width
        width: 1
        height: parent.height
        color: Kit.pal.line
    }

    Flickable {
        id: scroll
        objectName: "detail-scroll-" + content.library.id
        x: left.width + 1
        width: parent.width - x
        height: parent.height
        clip: true
        contentWidth: width
        contentHeight: right.implicitHeight + 44
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: right
            x: 22
            y: 22
            width: scroll.width - 44
            spacing: 16

            DetailCloseHeader {
                onClose: content.detail.closePluginDetail()
            }
            Text {
                objectName: "localIntro"
                visible: content.local
                width: parent.width
                text: content.detail.description(content.library)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Kit.type.bodyLarge
                lineHeight: 1.5
                color: Kit.pal.text
            }
            PluginNotice {
                objectName: "setupNotice"
                width: parent.width
                text: facts.setupLine
                visible: text !== ""
            }
            PluginUpdateError {
                width: parent.width
                library: content.library
                visible: content.plugin && text !== ""
            }

            Column {
                width: parent.width
                spacing: 6
                DashedDivider { colour: "line" }
                DetailHeading { text: Kit.T("Plugin ID", Kit.language) }
                Rectangle {
                    width: parent.width
                    height: 34
                    radius: 10
                    color: Kit.pal.sidebar
                    Text {
                        objectName: "pluginId"
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24 - (fromLink.visible ? fromLink.width + 8 : 0)
                        text: content.library.id
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "JetBrains Mono"
                        font.pixelSize: Kit.type.small
                        color: Kit.pal.text
                    }
                    T.AbstractButton {
                        id: fromLink
                        objectName: "originLink"
                        visible: content.fromLink !== ""
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: Math.min(implicitContentWidth, 200)
                        implicitHeight: implicitContentHeight
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        Accessible.name: content.fromLabel
                        Accessible.role: Accessible.Link
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: Kit.T("Open on GitHub", Kit.language)
                        contentItem: Text {
                            objectName: "originLinkText"
                            text: content.fromLabel
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Kit.type.small
                            font.underline: fromLink.hovered
                            color: Kit.pal.muted
                        }
                        onClicked: content.detail.openLink(content.fromLink)
                    }
                }
            }
            PluginFeaturesGrid {
                width: parent.width
                library: content.library
            }
            Column {
                objectName: "permissionsSection"
                visible: content.asks
                width: parent.width
                spacing: 10
                DashedDivider { colour: "line" }
                DetailHeading { text: Kit.T("Permissions", Kit.language) }
                PluginPermissions {
                    width: parent.width
                    library: content.library
                }
            }
            Column {
                objectName: "foldersSection"
                visible: content.local && content.folders.length > 0
                width: parent.width
                spacing: 8
                DashedDivider { colour: "line" }
                DetailHeading { text: Kit.T("Music Folders", Kit.language) }
                Column {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: content.folders
                        delegate: Rectangle {
                            id: row
                            required property string modelData
                            objectName: "folder:" + modelData
                            width: parent.width
                            height: 36
                            radius: 10
                            color: Kit.pal.sidebar
                            Icon {
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                name: "folder"
                                color: Kit.pal.muted
                            }
                            Text {
                                x: 34
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 34 - 10 - drop.width - 10
                                text: row.modelData
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                font.family: "JetBrains Mono"
                                font.pixelSize: Kit.type.small
                                color: Kit.pal.text
                            }
                            IconButton {
                                id: drop
                                objectName: "remove"
                                anchors.right: parent.right
                                anchors.rightMargin: 4
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "x"
                                size: 13
                                color: Kit.pal.muted
                                label: Kit.T("Remove %s", Kit.language).replace("%s", () => row.modelData)
                                onClicked: content.detail.removeFolder(row.modelData)
                                // A tip of its own, not the window's shared one: a
                                // row taken out under the pointer takes its waiting
                                // tip with it, where the shared one would still try to
                                // open over an item that is gone.
                                ToolTip {
                                    visible: drop.hovered && drop.Window.window !== null
                                    delay: 600
                                    text: Kit.T("Remove", Kit.language)
                                }
                            }
                        }
                    }
                }
            }
            Column {
                objectName: "settingsSection"
                visible: content.settings.length > 0
                width: parent.width
                spacing: 14
                DashedDivider { colour: "line" }
                DetailHeading { text: Kit.T("Settings", Kit.language) }
                Repeater {
                    model: content.settingsMade ? content.settings : []
                    delegate: SourceSetting {
                        required property var modelData
                        width: parent ? parent.width : 0
                        library: content.library
                        info: modelData
                    }
                }
            }
        }
    }
}
