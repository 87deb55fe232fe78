import QtQuick

// The column of a collection page: 84 % of the parent's width, at most 920,
// centred.
Column {
    width: parent ? Math.min(parent.width * 0.84, 920) : 0
    x: parent ? (parent.width - width) / 2 : 0
}
