import QtQuick
import QtQuick.Controls

// The frame of a page that scrolls itself: a KeptList whose items sit in
// the page's narrow column (78 % of the width, centred), clear of the
// floating header above and the player bar below.
KeptList {
    id: page
    // The floating header's room: 88 on the home page, 52 elsewhere.
    property real topInset: 52
    readonly property real columnWidth: Math.floor(width * 0.78)

    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    topMargin: topInset + 12
    bottomMargin: 116
    leftMargin: Math.floor((width - columnWidth) / 2)
    rightMargin: width - columnWidth - leftMargin
    ScrollBar.vertical: ScrollBar {
        topPadding: page.topInset
        bottomPadding: 84
    }
}
