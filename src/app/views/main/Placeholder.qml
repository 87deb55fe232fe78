pragma ComponentBehavior: Bound
import QtQuick

// Shown where a view is not built yet.
Item {}
