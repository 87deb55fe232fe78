pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The radio page of the current source: the heading with a switch of two to
// four stations, the radio card, and for five stations or more the grid of
// station cards. The placeholder cards while the stations come; the failure
// with Retry.
Item {
    id: page
    objectName: "stationsPage"

    readonly property var radio: Radio
    readonly property var stations: radio.stations
    readonly property int count: stations.length
    // The selected station: stationAt, clamped to the last one.
    readonly property int at: Math.min(radio.stationAt, Math.max(0, count - 1))
    // Neither a list, a fetch nor an error (forgotten, or never asked):
    // fetch rather than show an empty failure.
    readonly property bool blank: !radio.stationsOnce && !radio.stationsBusy && radio.stationsErr === ""
    onBlankChanged: if (blank) Qt.callLater(radio.loadCurrent)  // qmllint disable
    Component.onCompleted: if (blank) radio.loadCurrent()
    readonly property bool failed: !radio.stationsOnce && !radio.stationsBusy && !blank

    implicitHeight: failed ? 600 : column.y + column.implicitHeight + 132

    PaperWrap {
        id: column
        visible: !page.failed
        y: 52 + 12
        spacing: 0
        Item {
            id: headRow
            // Two to four stations: the switch, made once the names are in,
            // since it measures its segments when it is made.
            readonly property bool switching: page.radio.stationsOnce && page.count >= 2 && page.count <= 4
            property real switchWidth: 0
            width: parent.width
            height: heading.implicitHeight
            Heading {
                id: heading
                anchors.bottom: parent.bottom
                width: parent.width - (headRow.switching ? headRow.switchWidth + 16 : 0)
                small: Kit.T("Music without end", Kit.language)
                title: HeaderViews.builtinTitle("stations")
            }
            Repeater {
                model: headRow.switching ? [page.stations.map(s => s.name)] : []
                Segmented {
                    id: switcher
                    required property var modelData
                    objectName: "stationSwitch"
                    anchors.right: headRow.right
                    anchors.bottom: headRow.bottom
                    anchors.bottomMargin: 22
                    labels: modelData
                    onActivated: i => page.radio.chooseStation(i)
                    onImplicitWidthChanged: headRow.switchWidth = implicitWidth
                    Component.onCompleted: headRow.switchWidth = implicitWidth
                    Binding on value {
                        value: page.at
                    }
                }
            }
        }
        PlaylistCardsSkeleton {
            objectName: "stationsSkeleton"
            width: parent.width
            visible: !page.radio.stationsOnce
        }
        EmptyHint {
            width: parent.width
            visible: page.radio.stationsOnce && page.count === 0
            text: Kit.T("No stations yet", Kit.language)
        }
        RadioCard {
            width: parent.width
            visible: page.radio.stationsOnce && page.count > 0
            station: page.count > 0 ? page.stations[page.at] : ({})
        }
        Section {
            objectName: "stationsTitle"
            visible: page.radio.stationsOnce && page.count >= 5
            width: parent.width
            topPadding: 36
            bottomPadding: 14
            text: Kit.T("Stations", Kit.language)
        }
        Grid {
            id: grid
            objectName: "stationsGrid"
            visible: page.radio.stationsOnce && page.count >= 5
            width: parent.width
            columns: 5
            columnSpacing: 20
            rowSpacing: 24
            readonly property real cell: (width - 4 * 20) / 5
            Repeater {
                model: grid.visible ? page.stations : []
                CoverCard {
                    required property var modelData
                    required property int index
                    objectName: "station-" + modelData.id
                    width: grid.cell
                    title: modelData.name
                    image: modelData.image
                    subtitle: modelData.description
                    play: () => page.radio.playStationAt(index)
                    open: () => page.radio.playStationAt(index)
                }
            }
        }
    }
    Centered {
        anchors.fill: parent
        visible: page.failed
        message: page.radio.stationsErr
        retry: () => page.radio.loadCurrent()
    }
}
