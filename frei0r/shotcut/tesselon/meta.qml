// Shotcut's listing of the Tesselon frei0r filter: the MLT service, the panel, and which of its
// properties take keyframes (frei0r numbers its properties, in frei0r's 0 to 1 units).
import QtQuick 2.0
import org.shotcut.qml 1.0

Metadata {
    type: Metadata.Filter
    name: qsTr('Tesselon')
    keywords: qsTr('tiles grid mirror rotate scale', 'search keywords for the Tesselon video filter') + ' tesselon'
    mlt_service: 'frei0r.tesselon'
    objectName: 'tesselon'
    qml: 'ui.qml'

    keyframes {
        allowAnimateIn: true
        allowAnimateOut: true
        simpleProperties: ['0', '1', '2', '3']
        parameters: [
            Parameter {
                name: qsTr('Horizontal Scale')
                property: '0'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Vertical Scale')
                property: '1'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Tile Size')
                property: '2'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Rotation')
                property: '3'
                isCurve: true
                minimum: -1
                maximum: 1
            }
        ]
    }
}
