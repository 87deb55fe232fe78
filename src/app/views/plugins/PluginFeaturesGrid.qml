pragma ComponentBehavior: Bound
import QtQuick
import Vozo
import Vozo.Kit

// The features a source offers, in two columns; nothing when it offers none.
Column {
    id: grid
    objectName: "features"

    required property Library library
    readonly property var features: App.pluginDetail.features(library)

    visible: features.length > 0
    spacing: 8

    DetailHeading { text: Kit.T("Features", Kit.language) }
    Grid {
        id: cells
        width: grid.width
        columns: 2
        columnSpacing: 8
        rowSpacing: 8
        Repeater {
            model: grid.features
            delegate: Rectangle {
                id: cell
                required property var modelData
                objectName: modelData.cap
                width: (cells.width - 8) / 2
                height: 30
                radius: 8
                color: Kit.pal.sidebar
                Row {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13
                        height: 13
                        name: "check"
                        color: Kit.pal.successGreen
                    }
                    Text {
                        objectName: "featureLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: cell.width - 20 - 19
                        text: cell.modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.type.small
                        font.weight: 500
                        color: Kit.pal.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
