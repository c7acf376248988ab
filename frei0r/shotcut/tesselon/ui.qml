// Shotcut's panel for the Tesselon frei0r filter. The controls show the effect's own units
// (percent, degrees, a pixel ratio); the filter's properties hold frei0r's numbers, which map
// onto them on a straight line: effect value = offset + span x property value.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

Shotcut.KeyframableFilter {
    id: panel

    // Per double property: [offset, span], as the filter maps it.
    readonly property var lines: ({
        '0': [-100, 200],
        '1': [-100, 200],
        '2': [4, 46],
        '3': [0, 360],
        '6': [0, 2]
    })
    // The filter's defaults in its own numbers: 100 %, 100 %, 10 %, 0 degrees, Cut Tiles on,
    // Draft off, square pixels.
    readonly property var defaults: ({
        '0': 1,
        '1': 1,
        '2': 3 / 23,
        '3': 0,
        '4': 1,
        '5': 0,
        '6': 0.5
    })

    function effectValue(property, filterValue) {
        return lines[property][0] + lines[property][1] * filterValue;
    }

    function filterValue(property, effectValue) {
        return (effectValue - lines[property][0]) / lines[property][1];
    }

    function setControls() {
        var position = getPosition();
        var simple = filter.animateIn <= 0 && filter.animateOut <= 0;
        blockUpdate = true;
        horizontalScale.value = effectValue('0', filter.getDouble('0', position));
        horizontalScaleKeyframes.checked = simple && filter.keyframeCount('0') > 0;
        verticalScale.value = effectValue('1', filter.getDouble('1', position));
        verticalScaleKeyframes.checked = simple && filter.keyframeCount('1') > 0;
        tileSize.value = effectValue('2', filter.getDouble('2', position));
        tileSizeKeyframes.checked = simple && filter.keyframeCount('2') > 0;
        rotation.value = effectValue('3', filter.getDouble('3', position));
        rotationKeyframes.checked = simple && filter.keyframeCount('3') > 0;
        cutTiles.checked = filter.getDouble('4') >= 0.5;
        draft.checked = filter.getDouble('5') >= 0.5;
        pixelAspect.value = effectValue('6', filter.getDouble('6'));
        blockUpdate = false;
        enableControls(isSimpleKeyframesActive());
    }

    function enableControls(enabled) {
        horizontalScale.enabled = verticalScale.enabled = tileSize.enabled = rotation.enabled = enabled;
    }

    // A keyframable control's value into its property, at the playhead when it has keyframes.
    function apply(property, control, button) {
        updateFilter(property, filterValue(property, control.value), button, getPosition());
    }

    function reset(property, control, button) {
        control.value = effectValue(property, defaults[property]);
        apply(property, control, button);
    }

    function updateSimpleKeyframes() {
        setControls();
        updateFilter('0', filterValue('0', horizontalScale.value), horizontalScaleKeyframes, null);
        updateFilter('1', filterValue('1', verticalScale.value), verticalScaleKeyframes, null);
        updateFilter('2', filterValue('2', tileSize.value), tileSizeKeyframes, null);
        updateFilter('3', filterValue('3', rotation.value), rotationKeyframes, null);
    }

    keyframableParameters: ['0', '1', '2', '3']
    startValues: [defaults['0'], defaults['1'], defaults['2'], defaults['3']]
    middleValues: [defaults['0'], defaults['1'], defaults['2'], defaults['3']]
    endValues: [defaults['0'], defaults['1'], defaults['2'], defaults['3']]
    width: 400
    height: 250
    Component.onCompleted: {
        if (filter.isNew) {
            for (var property in defaults)
                filter.set(property, defaults[property]);
            filter.savePreset(preset.parameters);
        }
        setControls();
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        columns: 4

        Label {
            text: qsTr('Preset')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.Preset {
            id: preset

            parameters: ['0', '1', '2', '3', '4', '5', '6']
            Layout.columnSpan: 3
            onBeforePresetLoaded: resetSimpleKeyframes()
            onPresetSelected: {
                setControls();
                initializeSimpleKeyframes();
            }
        }

        Label {
            text: qsTr('Horizontal Scale')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Width of each tile\'s content: 100 % leaves it as it is, a negative value mirrors it. The slider spans -100 % to 100 %; type up to 2000 % either way.')
            }
        }

        EffectValue {
            id: horizontalScale

            sliderFrom: -100
            sliderTo: 100
            from: -2000
            to: 2000
            decimals: 1
            suffix: ' %'
            onEdited: apply('0', horizontalScale, horizontalScaleKeyframes)
        }

        Shotcut.UndoButton {
            onClicked: reset('0', horizontalScale, horizontalScaleKeyframes)
        }

        Shotcut.KeyframesButton {
            id: horizontalScaleKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, '0', filterValue('0', horizontalScale.value));
            }
        }

        Label {
            text: qsTr('Vertical Scale')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Height of each tile\'s content: 100 % leaves it as it is, a negative value mirrors it. The slider spans -100 % to 100 %; type up to 2000 % either way.')
            }
        }

        EffectValue {
            id: verticalScale

            sliderFrom: -100
            sliderTo: 100
            from: -2000
            to: 2000
            decimals: 1
            suffix: ' %'
            onEdited: apply('1', verticalScale, verticalScaleKeyframes)
        }

        Shotcut.UndoButton {
            onClicked: reset('1', verticalScale, verticalScaleKeyframes)
        }

        Shotcut.KeyframesButton {
            id: verticalScaleKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, '1', filterValue('1', verticalScale.value));
            }
        }

        Label {
            text: qsTr('Tile Size')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Pitch of the tile grid, in percent of half the frame\'s diagonal. The slider spans 4 % to 50 %; type from 1 % to 200 %.')
            }
        }

        EffectValue {
            id: tileSize

            sliderFrom: 4
            sliderTo: 50
            from: 1
            to: 200
            decimals: 1
            suffix: ' %'
            onEdited: apply('2', tileSize, tileSizeKeyframes)
        }

        Shotcut.UndoButton {
            onClicked: reset('2', tileSize, tileSizeKeyframes)
        }

        Shotcut.KeyframesButton {
            id: tileSizeKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, '2', filterValue('2', tileSize.value));
            }
        }

        Label {
            text: qsTr('Rotation')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Turn of each tile\'s content about its centre, clockwise. The slider spans one turn each way; type up to 32768 degrees either way for many turns.')
            }
        }

        EffectValue {
            id: rotation

            sliderFrom: -360
            sliderTo: 360
            from: -32768
            to: 32768
            decimals: 1
            suffix: ' °'
            onEdited: apply('3', rotation, rotationKeyframes)
        }

        Shotcut.UndoButton {
            onClicked: reset('3', rotation, rotationKeyframes)
        }

        Shotcut.KeyframesButton {
            id: rotationKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, '3', filterValue('3', rotation.value));
            }
        }

        Item {
            Layout.preferredWidth: 1
        }

        CheckBox {
            id: cutTiles

            text: qsTr('Cut Tiles')
            Layout.columnSpan: 3
            onClicked: filter.set('4', checked ? 1 : 0)

            Shotcut.HoverTip {
                text: qsTr('Clip each tile to its own soft-edged square, so that shrunken tiles stand apart on a transparent background, and blend in the neighbour where enlarged content overlaps it.')
            }
        }

        Item {
            Layout.preferredWidth: 1
        }

        CheckBox {
            id: draft

            text: qsTr('Draft')
            Layout.columnSpan: 3
            onClicked: filter.set('5', checked ? 1 : 0)

            Shotcut.HoverTip {
                text: qsTr('Sample the picture bilinearly, which is faster, instead of averaging the area each output pixel covers.')
            }
        }

        Label {
            text: qsTr('Pixel Aspect')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Width of the project\'s pixels over their height, so that the tiles stay square on screen: 1 for square pixels, 1.0667 for 16:15, 0.9091 for 10:11.')
            }
        }

        EffectValue {
            id: pixelAspect

            sliderFrom: 0.5
            sliderTo: 2
            from: 0.0625
            to: 16
            decimals: 4
            onEdited: filter.set('6', filterValue('6', pixelAspect.value))
        }

        Shotcut.UndoButton {
            onClicked: {
                pixelAspect.value = effectValue('6', defaults['6']);
                filter.set('6', defaults['6']);
            }
        }

        Item {
            Layout.preferredWidth: 1
        }

        Item {
            Layout.fillHeight: true
        }
    }

    Connections {
        function onChanged() {
            setControls();
        }

        function onInChanged() {
            updateSimpleKeyframes();
        }

        function onOutChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateInChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateOutChanged() {
            updateSimpleKeyframes();
        }

        function onPropertyChanged(name) {
            setControls();
        }

        target: filter
    }

    Connections {
        function onPositionChanged() {
            setControls();
        }

        target: producer
    }
}
