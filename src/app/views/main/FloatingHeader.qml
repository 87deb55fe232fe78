import QtQuick
import Vozo

// The header over the top of the main box. On home it is the category header
// over a blurred backdrop of the page; elsewhere the Close strip. Only a
// switch between the two builds it again. Where none of its buttons takes the
// pointer, the page beneath gets it.
Item {
    id: root
    objectName: "floating-header"

    // The page layer beneath, which the home backdrop blurs.
    property Item page

    // What the window reports of its title bar, none outside the main window.
    // Read off an item whose own type qmllint cannot see.
    readonly property real titleBarHeight: Window.window && Window.window.titleBarHeight !== undefined ? Window.window.titleBarHeight : 0  // qmllint disable
    // Read off an item whose own type qmllint cannot see.
    readonly property real reservedRight: Window.window && Window.window.captionButtonsWidth !== undefined ? Window.window.captionButtonsWidth : 0  // qmllint disable

    implicitHeight: content.item ? (content.item as Item).implicitHeight : 0

    Loader {
        id: content
        width: root.width
        sourceComponent: HeaderViews.home ? homeHeader : detailControls
    }

    // Loaded: Qt 6.4's Loader refuses a bound component, so these read the
    // header's ids unbound.
    // qmllint disable unqualified
    Component {
        id: homeHeader
        Item {
            implicitHeight: category.implicitHeight
            HeaderBackdrop {
                width: parent.width
                page: root.page
            }
            CategoryHeader {
                id: category
                width: parent.width
                titleBarHeight: root.titleBarHeight
            }
        }
    }
    Component {
        id: detailControls
        DetailWindowControls {
            titleBarHeight: root.titleBarHeight
            reservedRight: root.reservedRight
        }
    }
    // qmllint enable unqualified
}
