import QtQuick

// The hero's row of action buttons.
Row {
    spacing: 10
    topPadding: 10
}
