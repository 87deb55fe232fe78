pragma ComponentBehavior: Bound
import QtQuick
import Vozo

// The shows the user subscribed to in the current source, five across; the
// card placeholders while the list comes, or the failure with Retry.
Item {
    id: page
    objectName: "showsPage"

    readonly property var pods: Podcasts
    // Neither a list, a fetch nor an error (forgotten, or never asked):
    // fetch rather than show an empty failure.
    readonly property bool blank: !pods.subscribedOnce && !pods.subscribedBusy && pods.subscribedErr === ""
    onBlankChanged: if (blank) Qt.callLater(pods.loadSubscribedPage)  // qmllint disable
    Component.onCompleted: if (blank) pods.loadSubscribedPage()
    readonly property bool failed: !pods.subscribedOnce && !pods.subscribedBusy && !blank

    implicitHeight: failed ? 600 : column.y + column.implicitHeight + 132

    PaperWrap {
        id: column
        objectName: "showsColumn"
        visible: !page.failed
        y: 52 + 12
        Heading {
            width: parent.width
            title: HeaderViews.builtinTitle("shows")
        }
        Grid {
            id: grid
            objectName: "showsGrid"
            visible: page.pods.subscribedOnce && page.pods.subscribed.length > 0
            width: parent.width
            columns: 5
            columnSpacing: 20
            rowSpacing: 24
            readonly property real cell: (width - 4 * 20) / 5
            Repeater {
                model: grid.visible ? page.pods.subscribed : []
                CoverCard {
                    required property var modelData
                    objectName: "show-" + modelData.id
                    width: grid.cell
                    title: modelData.name
                    image: modelData.image
                    subtitle: modelData.publisher
                    play: () => page.pods.playShowCard(modelData.id)
                    open: () => page.pods.openShow(modelData.id)
                }
            }
        }
        EmptyHint {
            width: parent.width
            visible: page.pods.subscribedOnce && page.pods.subscribed.length === 0
            text: Kit.T("Podcasts you subscribe to will show here", Kit.language)
        }
        PlaylistCardsSkeleton {
            objectName: "showsSkeleton"
            width: parent.width
            visible: !page.pods.subscribedOnce
            count: 10
        }
    }
    Centered {
        anchors.fill: parent
        visible: page.failed
        message: page.pods.subscribedErr
        retry: () => page.pods.loadSubscribedPage()
    }
}
