import QtQuick
import QtQuick.Controls
import Vozo
import Vozo.Kit

// The search dialog: a modal box near the top of the window with the text
// field, the source badge, and below them the recent searches or, while
// something is typed, suggestion chips, quick results and "Show All". Its
// content exists only while it is open.
Item {
    id: host
    objectName: "spotlight"

    readonly property color badgeFill: Kit.pal.subtle

    Popup {
        id: dialog
        objectName: "spotlightPopup"
        parent: host
        x: 0
        y: 0
        width: host.width
        height: host.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.CloseOnEscape
        background: Rectangle { color: Kit.pal.searchScrim }
        enter: null
        exit: null
        onClosed: App.shell.searchOpen = false

        // The piece carries ids, so it is made at once, not deferred.
        contentItem: Item {  // qmllint disable
            id: scrimArea
            // A press outside the box closes the dialog.
            TapHandler {
                onTapped: (point, button) => {
                    const p = content.mapFromItem(scrimArea, point.position)
                    if (!content.item || p.x < 0 || p.y < 0 || p.x > content.width || p.y > content.item.height)
                        App.shell.searchOpen = false
                }
            }

            Loader {
                id: content
                active: dialog.opened || dialog.visible
                x: (parent.width - width) / 2
                y: 84
                width: Math.min(470, 0.9 * (parent.width - 32))
                sourceComponent: boxComponent
            }
        }
    }

    // Closing waits for the pointer event that asked for it to be fully
    // delivered: the box's rows and the scrim both hold the press, and a
    // handler whose popup has already left the window cannot let it go.
    Connections {
        target: App.shell
        function onSearchOpenChanged() {
            if (App.shell.searchOpen)
                host.follow()
            else
                // Qt 6.4's qmllint takes Qt.callLater for a property.
                Qt.callLater(host.follow)  // qmllint disable
        }
    }
    Component.onCompleted: follow()
    function follow() {
        if (App.shell.searchOpen && !dialog.visible)
            dialog.open()
        else if (!App.shell.searchOpen && dialog.visible)
            dialog.close()
    }

    // The box is loaded, and Qt 6.4's Loader refuses a bound component:
    // the lines marked read ids unbound.
    Component {
        id: boxComponent

        Rectangle {
            id: box
            objectName: "spotlight-search"
            width: parent ? parent.width : 470
            height: column.implicitHeight + 2
            radius: 14
            clip: true
            color: Kit.pal.spotlightSurface
            border.width: 1
            border.color: Kit.pal.barLine
            Accessible.name: Kit.T("Search", Kit.language)

            property bool shown: false
            MotionValue { id: enterAnim; spring: 500; bounce: 0.15; target: box.shown ? 1 : 0 }
            opacity: Number(enterAnim.value)
            scale: 0.96 + 0.04 * Number(enterAnim.value)

            // The watch: the trimmed text, searched at once and on every change.
            readonly property string q: App.search.query.trim()
            onQChanged: run()
            function run() {
                if (q !== "") {
                    App.search.runQuickSearch(q)
                    App.search.suggest(q)
                } else {
                    App.search.cancelQuickSearch()
                    App.search.dismissSuggestions()
                }
            }
            Component.onCompleted: {
                run()
                shown = true
                input.forceActiveFocus()
            }
            Component.onDestruction: {
                App.search.cancelQuickSearch()
                App.search.dismissSuggestions()
            }

            Column {
                id: column
                x: 1
                y: 1
                width: parent.width - 2

                Row {
                    id: inputRow
                    width: parent.width
                    height: 48
                    leftPadding: 16
                    rightPadding: 16
                    spacing: 10

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 15
                        height: 15
                        name: "search"
                        color: Kit.pal.muted
                    }
                    TextField {
                        id: input
                        objectName: "search-input"
                        anchors.verticalCenter: parent.verticalCenter
                        width: inputRow.width - 32 - 15 - 10 * 3 - (clear.visible ? clear.width + 10 : 0) - badge.width
                        height: 30
                        padding: 0
                        background: null
                        color: Kit.pal.text
                        placeholderText: Kit.T("Search", Kit.language)
                        placeholderTextColor: Kit.pal.faint
                        font.pixelSize: Kit.type.bodyLarge
                        Accessible.name: Kit.T("Search", Kit.language)
                        text: App.search.query
                        onTextEdited: App.search.query = text
                        onAccepted: App.search.submitSearch(text)
                        Keys.onEscapePressed: App.shell.searchOpen = false
                    }
                    Rectangle {
                        id: clear
                        objectName: "clear-search"
                        visible: App.search.query !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        radius: 10
                        color: clearHover.hovered ? Kit.pal.hover : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: Kit.T("Clear Search", Kit.language)
                        HoverHandler { id: clearHover }
                        TapHandler {
                            onTapped: {
                                App.search.clear()
                                input.forceActiveFocus()
                            }
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            radius: 7
                            color: Kit.pal.faint
                            Text {
                                anchors.centerIn: parent
                                text: "\u2715"
                                font.pixelSize: Kit.type.badge
                                font.bold: true
                                color: Kit.pal.bg
                            }
                        }
                    }
                    Rectangle {
                        id: badge
                        objectName: "source-badge"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 22
                        width: badgeText.implicitWidth + 18
                        radius: 11
                        color: host.badgeFill  // qmllint disable unqualified
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: App.search.sourceName
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.type.caption
                            font.weight: 500
                            color: Kit.pal.muted
                        }
                    }
                }

                // The body: quick results while something is typed, the
                // recent searches otherwise.
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Kit.pal.barLine
                    visible: box.q !== "" || recent.count > 0
                }

                Column {
                    id: results
                    objectName: "quickResults"
                    visible: box.q !== ""
                    width: parent.width
                    padding: 8
                    spacing: 2
                    readonly property var tracks: box.q !== "" ? App.search.quickTracks : []
                    readonly property var albums: box.q !== "" ? App.search.quickAlbums : []
                    readonly property var playlists: box.q !== "" ? App.search.quickPlaylists : []
                    readonly property var chips: box.q !== "" ? App.search.chips : []

                    Flow {
                        objectName: "suggestions"
                        visible: results.chips.length > 0
                        width: parent.width - 16
                        spacing: 6
                        topPadding: 2
                        leftPadding: 10
                        rightPadding: 10
                        bottomPadding: 6
                        Repeater {
                            model: results.chips
                            delegate: Rectangle {
                                id: chip
                                required property string modelData
                                objectName: "sug-" + modelData
                                height: 24
                                width: chipText.implicitWidth + 20
                                radius: 12
                                color: chipHover.hovered ? Kit.pal.hover : host.badgeFill  // qmllint disable unqualified
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData
                                HoverHandler { id: chipHover }
                                TapHandler { onTapped: App.search.submitSearch(chip.modelData) }
                                Text {
                                    id: chipText
                                    anchors.centerIn: parent
                                    text: chip.modelData
                                    textFormat: Text.PlainText
                                    font.pixelSize: Kit.type.small
                                    color: Kit.pal.text
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "quickMessage"
                        visible: text !== ""
                        width: parent.width - 16
                        padding: 10
                        text: box.q !== "" ? App.search.quickMessage : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Kit.type.small
                        color: Kit.pal.muted
                    }

                    QuickHeading {
                        visible: results.tracks.length > 0
                        text: Kit.T("Songs", Kit.language)
                    }
                    Repeater {
                        model: results.tracks
                        delegate: QuickRow {
                            width: results.width - 16  // qmllint disable unqualified
                            kind: "track"
                            prefix: "qtr-"
                        }
                    }
                    Rectangle {
                        readonly property bool some: results.albums.length + results.playlists.length > 0
                        visible: some && results.tracks.length > 0
                        x: 8
                        width: parent.width - 32
                        height: 13
                        color: "transparent"
                        Rectangle { y: 6; width: parent.width; height: 1; color: Kit.pal.barLine }
                    }
                    QuickHeading {
                        visible: results.albums.length + results.playlists.length > 0
                        text: Kit.T("Albums", Kit.language) + " / " + Kit.T("Playlists", Kit.language)
                    }
                    Repeater {
                        model: results.albums
                        delegate: QuickRow {
                            width: results.width - 16  // qmllint disable unqualified
                            kind: "album"
                            prefix: "qal-"
                        }
                    }
                    Repeater {
                        model: results.playlists
                        delegate: QuickRow {
                            width: results.width - 16  // qmllint disable unqualified
                            kind: "playlist"
                            prefix: "qpl-"
                        }
                    }
                }

                Rectangle {
                    objectName: "footer"
                    visible: box.q !== ""
                    width: parent.width
                    height: 34
                    color: host.badgeFill  // qmllint disable unqualified
                    Rectangle { width: parent.width; height: 1; color: Kit.pal.barLine }
                    Rectangle {
                        objectName: "show-all"
                        x: 14 - 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: showAllText.implicitWidth + 12
                        height: showAllText.implicitHeight + 4
                        radius: 6
                        color: showAllHover.hovered ? Kit.pal.hover : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: Kit.T("Show All", Kit.language)
                        HoverHandler { id: showAllHover }
                        TapHandler { onTapped: App.search.submitSearch(box.q) }
                        Text {
                            id: showAllText
                            anchors.centerIn: parent
                            text: "\u21B5 " + Kit.T("Show All", Kit.language)
                            font.pixelSize: Kit.type.caption
                            color: Kit.pal.muted
                        }
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: "ESC"
                        font.pixelSize: Kit.type.caption
                        color: Kit.pal.muted
                    }
                }

                Column {
                    id: recentColumn
                    objectName: "recentSearches"
                    visible: box.q === "" && recent.count > 0
                    width: parent.width
                    padding: 8
                    spacing: 2
                    readonly property var entries: App.search.recent

                    Item {
                        width: parent.width - 16
                        height: recentHeading.implicitHeight + 6
                        Text {
                            id: recentHeading
                            x: 10
                            y: 2
                            text: Kit.T("Recent Searches", Kit.language)
                            font.pixelSize: Kit.type.caption
                            font.weight: 500
                            color: Kit.pal.muted
                        }
                        Rectangle {
                            objectName: "clear-history"
                            anchors.right: parent.right
                            anchors.rightMargin: 10 - 6
                            y: 0
                            width: clearHistoryText.implicitWidth + 12
                            height: clearHistoryText.implicitHeight + 4
                            radius: 6
                            color: clearHistoryHover.hovered ? Kit.pal.hover : "transparent"
                            Accessible.role: Accessible.Button
                            Accessible.name: Kit.T("Clear Recent Searches", Kit.language)
                            HoverHandler { id: clearHistoryHover }
                            TapHandler { onTapped: App.search.clearSearchHistory() }
                            Text {
                                id: clearHistoryText
                                anchors.centerIn: parent
                                text: Kit.T("Clear Recent Searches", Kit.language)
                                font.pixelSize: Kit.type.caption
                                color: Kit.pal.muted
                            }
                        }
                    }
                    Repeater {
                        id: recent
                        model: recentColumn.entries
                        delegate: Rectangle {
                            id: entry
                            required property string modelData
                            objectName: "hist-" + modelData
                            width: recentColumn.width - 16  // qmllint disable unqualified
                            height: 34
                            radius: 8
                            color: entryHover.hovered ? Kit.pal.hover : "transparent"
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData
                            HoverHandler { id: entryHover }
                            TapHandler { onTapped: App.search.submitSearch(entry.modelData) }
                            Icon {
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                width: 13
                                height: 13
                                name: "clock"
                                color: Kit.pal.faint
                            }
                            Text {
                                x: 31
                                width: parent.width - 41
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: Kit.type.body
                                color: Kit.pal.text
                            }
                        }
                    }
                }
            }
        }
    }

    component QuickHeading: Text {
        leftPadding: 10
        rightPadding: 10
        topPadding: 2
        bottomPadding: 4
        font.pixelSize: Kit.type.caption
        color: Kit.pal.muted
    }

    // One quick result: cover, two lines and the end text; a click closes
    // the dialog and acts on the row as drawn.
    component QuickRow: Rectangle {
        id: row
        required property int index
        required property var modelData
        property string kind
        property string prefix
        objectName: prefix + modelData.id
        height: 38
        radius: 8
        color: rowHover.hovered || (kind === "track" && index === 0) ? Kit.pal.hover : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: modelData.name
        HoverHandler { id: rowHover }
        TapHandler { onTapped: App.search.pickQuick(row.kind, row.index) }

        // The two lines share what the row leaves the way flex items do:
        // an overflow is taken from each in proportion to its width, twice
        // as much from the second line.
        readonly property real room: Math.max(0, width - 48 - 10 - endText.width - 10 - 10)
        readonly property real firstWidth: {
            const f = first.implicitWidth, s = second.implicitWidth
            const over = f + s - room
            if (over <= 0 || f + 2 * s <= 0)
                return f
            return Math.max(0, f - over * f / (f + 2 * s))
        }

        Rectangle {
            id: art
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            radius: 6
            clip: true
            color: Kit.pal.chip
            Image {
                anchors.fill: parent
                visible: row.modelData.cover !== ""
                source: row.modelData.cover === "" ? "" : "image://art/" + encodeURIComponent(row.modelData.cover)
                sourceSize.width: 56
                sourceSize.height: 56
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
            }
        }
        Text {
            id: first
            x: 48
            anchors.verticalCenter: parent.verticalCenter
            width: row.firstWidth
            text: row.modelData.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Kit.type.body
            font.weight: 500
            color: Kit.pal.text
        }
        Text {
            id: second
            x: first.x + first.width + 10
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, endText.x - 10 - x)
            text: row.modelData.line
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Kit.type.small
            color: Kit.pal.muted
        }
        Text {
            id: endText
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: row.modelData.end
            textFormat: Text.PlainText
            font.pixelSize: Kit.type.caption
            font.family: row.kind === "track" ? "JetBrains Mono" : font.family
            color: Kit.pal.muted
        }
    }
}
