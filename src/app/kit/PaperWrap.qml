import QtQuick

// The narrow page column: 78 % of the parent's width, centred.
Column {
    width: parent ? parent.width * 0.78 : 0
    x: parent ? (parent.width - width) / 2 : 0
}
