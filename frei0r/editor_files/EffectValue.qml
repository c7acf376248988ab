// One of the effect's values in its own units: a slider over the range most values lie in and,
// beside it, a number box that takes every value the effect accepts. `edited` is emitted for
// the user's changes only, so that setting `value` from the filter writes nothing back.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

RowLayout {
    id: root

    property real value: 0
    property alias sliderFrom: slider.from
    property alias sliderTo: slider.to
    property alias from: number.from
    property alias to: number.to
    property alias decimals: number.decimals
    property alias suffix: number.suffix

    signal edited()

    onValueChanged: {
        slider.value = value;
        // The number box keeps value x 10^decimals as an integer, truncated: half a step up
        // makes that the nearest (29.999988 degrees shows as 30.0, not 29.9).
        var scale = Math.pow(10, decimals);
        number.value = (Math.round(value * scale) + 0.5) / scale;
    }

    Slider {
        id: slider

        Layout.fillWidth: true
        Layout.minimumWidth: 100
        onMoved: {
            root.value = value;
            root.edited();
        }
    }

    Shotcut.DoubleSpinBox {
        id: number

        Layout.minimumWidth: 110
        stepSize: 1 / Math.pow(10, decimals)
        onValueModified: {
            root.value = value;
            root.edited();
        }
    }
}
