/*
 * Builds the QML text of Shotcut's filter listing and of its panel from kFilterParams. Both name a
 * property by its quoted table index and take the keyframed ones from takesKeyframes, so the two
 * texts agree on them. shotcutUi walks the table, collecting a fragment for each QML function or
 * list that needs a line per parameter, then sets the fragments into fixed text. The ids from
 * controlId tie the control rows to those functions, and the QML's effectValue and filterValue
 * convert between the number a control shows and the one its property holds.
 */
#include "frei0r/editor_files/shotcut_panel.h"

#include <vector>

#include "frei0r/editor_files/panel_text.h"
#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r::editor_files {
namespace {

// A text inside qsTr('...').
std::string quoted(const std::string& text) {
  // The QML strings stand in single quotes, so an unescaped one would end the text early; "tile's"
  // becomes "tile\'s".
  std::string out;
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Index 3 gives '3', quoted because the same text serves as a key in lines and defaults and as the
// property name given to filter.set.
std::string property(int index) { return "'" + std::to_string(index) + "'"; }

// "'0', '1', '2'" for the given properties.
std::string propertyList(const std::vector<int>& indices, const std::string& before = "", const std::string& after = "") {
  std::string out;
  // With "defaults[" and "]" around them, indices 0 and 2 give defaults['0'], defaults['2'].
  for (const int i : indices) out += (out.empty() ? "" : ", ") + before + property(i) + after;
  return out;
}

// Table order matters: keyframableParameters and the start, middle and end values are all written
// from this list, so their entries match by position.
std::vector<int> keyframed() {
  std::vector<int> out;
  for (int i = 0; i < kFilterParamCount; ++i) {
    if (takesKeyframes(i)) out.push_back(i);
  }
  return out;
}

// Presets store the checkboxes and the numbers without keyframes too, so this list leaves nothing
// out.
std::vector<int> allProperties() {
  std::vector<int> out;
  for (int i = 0; i < kFilterParamCount; ++i) out.push_back(i);
  return out;
}

std::string inUnits(const FilterParamDescription& d, double value) {
  return roundedNumber(value, d.precision) + unitAfterNumber(d);
}

std::string hoverTip(const FilterParamDescription& d) {
  // A checkbox has zeros for its ranges in the table, so its tip is the help alone.
  if (d.type == FilterParamType::Bool) return std::string(d.help) + ".";
  return std::string(d.help) + ". The slider spans " + inUnits(d, d.sliderMin) + " to " + inUnits(d, d.sliderMax) +
         "; type from " + inUnits(d, d.validMin) + " to " + inUnits(d, d.validMax) + ".";
}

// Writes one row of the panel's four-column grid: label, value, undo button, and a keyframes
// button or an empty item. Both branches must fill all four cells, or the controls after them
// would move into the wrong columns.
std::string numberControl(int index) {
  const FilterParamDescription& d = kFilterParams[index];
  const std::string id = controlId(d.name);
  const std::string p = property(index);
  const bool keyed = takesKeyframes(index);
  std::string qml =
      "        Label {\n"
      "            text: qsTr('" + quoted(d.name) + "')\n"
      "            Layout.alignment: Qt.AlignRight\n"
      "\n"
      "            Shotcut.HoverTip {\n"
      "                text: qsTr('" + quoted(hoverTip(d)) + "')\n"
      "            }\n"
      "        }\n"
      "\n"
      "        EffectValue {\n"
      "            id: " + id + "\n"
      "\n"
      "            sliderFrom: " + exactNumber(d.sliderMin) + "\n"
      "            sliderTo: " + exactNumber(d.sliderMax) + "\n"
      "            from: " + roundedNumber(d.validMin, d.precision) + "\n"
      "            to: " + roundedNumber(d.validMax, d.precision) + "\n"
      "            decimals: " + std::to_string(d.precision) + "\n";
  // Here a space comes before every unit, whereas unitAfterNumber puts one only before the percent
  // sign.
  if (*d.unit != '\0') qml += "            suffix: ' " + quoted(d.unit) + "'\n";
  // The EffectValue block is still open at this point, and each branch closes it after its own
  // onEdited. The keyframes button's id is the control's id with "Keyframes" added; shotcutUi
  // builds the same name, so a change to one needs the other.
  if (keyed) {
    qml += "            onEdited: apply(" + p + ", " + id + ", " + id + "Keyframes)\n"
           "        }\n"
           "\n"
           "        Shotcut.UndoButton {\n"
           "            onClicked: reset(" + p + ", " + id + ", " + id + "Keyframes)\n"
           "        }\n"
           "\n"
           "        Shotcut.KeyframesButton {\n"
           "            id: " + id + "Keyframes\n"
           "\n"
           "            onToggled: {\n"
           "                enableControls(true);\n"
           "                toggleKeyframes(checked, " + p + ", filterValue(" + p + ", " + id + ".value));\n"
           "            }\n"
           "        }\n";
  } else {
    // Without keyframes the property is written directly, with no position. Undo puts the default
    // into the control in effect units and into the property as it stands: with offset 0 and span
    // 2, a default of 0.5 shows as 1 and is stored as 0.5.
    qml += "            onEdited: filter.set(" + p + ", filterValue(" + p + ", " + id + ".value))\n"
           "        }\n"
           "\n"
           "        Shotcut.UndoButton {\n"
           "            onClicked: {\n"
           "                " + id + ".value = effectValue(" + p + ", defaults[" + p + "]);\n"
           "                filter.set(" + p + ", defaults[" + p + "]);\n"
           "            }\n"
           "        }\n"
           "\n"
           "        Item {\n"
           "            Layout.preferredWidth: 1\n"
           "        }\n";
  }
  return qml;
}

// An empty cell and a box spanning three columns fill the four-column row. The box writes 1 or 0,
// which setControls reads back with the threshold of 0.5 that isOn uses.
std::string checkBox(int index) {
  const FilterParamDescription& d = kFilterParams[index];
  return "        Item {\n"
         "            Layout.preferredWidth: 1\n"
         "        }\n"
         "\n"
         "        CheckBox {\n"
         "            id: " + controlId(d.name) + "\n"
         "\n"
         "            text: qsTr('" + quoted(d.name) + "')\n"
         "            Layout.columnSpan: 3\n"
         "            onClicked: filter.set(" + property(index) + ", checked ? 1 : 0)\n"
         "\n"
         "            Shotcut.HoverTip {\n"
         "                text: qsTr('" + quoted(hoverTip(d)) + "')\n"
         "            }\n"
         "        }\n";
}

}  // namespace

std::string shotcutMeta() {
  std::string qml =
      "// Shotcut's listing of the Tesselon frei0r filter: the MLT service, the panel, and which of its\n"
      "// properties take keyframes (frei0r numbers its properties, in frei0r's 0 to 1 units).\n"
      "import QtQuick 2.0\n"
      "import org.shotcut.qml 1.0\n"
      "\n"
      "Metadata {\n"
      "    type: Metadata.Filter\n"
      "    name: qsTr('Tesselon')\n"
      "    keywords: qsTr('tiles grid mirror rotate scale', 'search keywords for the Tesselon video filter') + ' tesselon'\n"
      "    mlt_service: 'frei0r.tesselon'\n"
      "    objectName: 'tesselon'\n"
      "    qml: 'ui.qml'\n"
      "\n"
      "    keyframes {\n"
      "        allowAnimateIn: true\n"
      "        allowAnimateOut: true\n"
      "        simpleProperties: [" + propertyList(keyframed()) + "]\n"
      "        parameters: [\n";
  const std::vector<int> keyed = keyframed();
  // The loop counts because the last entry takes no comma: of three, those at k = 0 and 1 get one.
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    // An ordinary effect slider's line runs between its slider ends, so its curve goes from 0 to
    // 1. An angle's line is one turn from 0, so a slider from -180 to 180 would give -0.5 to 0.5.
    const FilterParamDescription& d = kFilterParams[keyed[k]];
    // A curve's range is the slider's, in frei0r's numbers.
    qml += "            Parameter {\n"
           "                name: qsTr('" + quoted(d.name) + "')\n"
           "                property: " + property(keyed[k]) + "\n"
           "                isCurve: true\n"
           "                minimum: " + exactNumber(frei0rValueOf(d, d.sliderMin)) + "\n"
           "                maximum: " + exactNumber(frei0rValueOf(d, d.sliderMax)) + "\n"
           "            }" + (k + 1 < keyed.size() ? "," : "") + "\n";
  }
  qml += "        ]\n"
         "    }\n"
         "}\n";
  return qml;
}

std::string shotcutUi() {
  std::string lines, defaults, setControls, enableControls, updateSimple, rows;
  for (int i = 0; i < kFilterParamCount; ++i) {
    const FilterParamDescription& d = kFilterParams[i];
    // numberControl and checkBox derive the same id from the name. Names that differ only in their
    // separators would share an id, which QML does not allow within one component.
    const std::string id = controlId(d.name);
    const std::string p = property(i);
    // Checkboxes are included, since a new filter gets its properties set by a loop over defaults.
    defaults += std::string(defaults.empty() ? "" : ",\n") + "        " + p + ": " + exactNumber(d.defaultValue);
    // A checkbox has a span of 0, so it gets no entry in lines; effectValue and filterValue must
    // not be called for its property.
    if (d.type == FilterParamType::Bool) {
      setControls += "        " + id + ".checked = filter.getDouble(" + p + ") >= 0.5;\n";
      rows += "\n" + checkBox(i);
      continue;
    }
    // With [-100, 200], a property value of 0.25 shows as -100 + 200 x 0.25 = -50.
    lines += std::string(lines.empty() ? "" : ",\n") + "        " + p + ": [" + exactNumber(d.offset) + ", " +
             exactNumber(d.span) + "]";
    if (takesKeyframes(i)) {
      // A keyframed number is read at the playhead. The names position and simple are local
      // variables of the QML setControls below, so these lines work only inside it.
      setControls += "        " + id + ".value = effectValue(" + p + ", filter.getDouble(" + p + ", position));\n"
                     "        " + id + "Keyframes.checked = simple && filter.keyframeCount(" + p + ") > 0;\n";
      // The pieces form one chained assignment, a.enabled = b.enabled = enabled, whose last word
      // comes from the fixed text below.
      enableControls += id + ".enabled = ";
      updateSimple += "        updateFilter(" + p + ", filterValue(" + p + ", " + id + ".value), " + id +
                      "Keyframes, null);\n";
    } else {
      setControls += "        " + id + ".value = effectValue(" + p + ", filter.getDouble(" + p + "));\n";
    }
    rows += "\n" + numberControl(i);
  }
  const std::vector<int> keyed = keyframed();
  // In setControls the collected assignments must stay between the two blockUpdate lines. A new
  // filter has its defaults stored before the preset is saved, and setControls comes last so that
  // the controls show what was stored. Changes to the in and out points or the animation lengths
  // go through updateSimpleKeyframes, which refreshes the controls and then passes their values to
  // updateFilter; property and playhead changes only refresh them.
  return
      "// Shotcut's panel for the Tesselon frei0r filter. The controls show the effect's own units\n"
      "// (percent, degrees, a pixel ratio); the filter's properties hold frei0r's numbers, which map\n"
      "// onto them on a straight line: effect value = offset + span x property value.\n"
      "import QtQuick 2.12\n"
      "import QtQuick.Controls 2.12\n"
      "import QtQuick.Layouts 1.12\n"
      "import Shotcut.Controls 1.0 as Shotcut\n"
      "\n"
      "Shotcut.KeyframableFilter {\n"
      "    id: panel\n"
      "\n"
      "    // Per double property: [offset, span], as the filter maps it.\n"
      "    readonly property var lines: ({\n" + lines + "\n"
      "    })\n"
      "    // The filter's defaults in its own numbers.\n"
      "    readonly property var defaults: ({\n" + defaults + "\n"
      "    })\n"
      "\n"
      "    function effectValue(property, filterValue) {\n"
      "        return lines[property][0] + lines[property][1] * filterValue;\n"
      "    }\n"
      "\n"
      "    function filterValue(property, effectValue) {\n"
      "        return (effectValue - lines[property][0]) / lines[property][1];\n"
      "    }\n"
      "\n"
      "    function setControls() {\n"
      "        var position = getPosition();\n"
      "        var simple = filter.animateIn <= 0 && filter.animateOut <= 0;\n"
      "        blockUpdate = true;\n" + setControls +
      "        blockUpdate = false;\n"
      "        enableControls(isSimpleKeyframesActive());\n"
      "    }\n"
      "\n"
      "    function enableControls(enabled) {\n"
      "        " + enableControls + "enabled;\n"
      "    }\n"
      "\n"
      "    // A keyframable control's value into its property, at the playhead when it has keyframes.\n"
      "    function apply(property, control, button) {\n"
      "        updateFilter(property, filterValue(property, control.value), button, getPosition());\n"
      "    }\n"
      "\n"
      "    function reset(property, control, button) {\n"
      "        control.value = effectValue(property, defaults[property]);\n"
      "        apply(property, control, button);\n"
      "    }\n"
      "\n"
      "    function updateSimpleKeyframes() {\n"
      "        setControls();\n" + updateSimple +
      "    }\n"
      "\n"
      "    keyframableParameters: [" + propertyList(keyed) + "]\n"
      "    startValues: [" + propertyList(keyed, "defaults[", "]") + "]\n"
      "    middleValues: [" + propertyList(keyed, "defaults[", "]") + "]\n"
      "    endValues: [" + propertyList(keyed, "defaults[", "]") + "]\n"
      "    width: 400\n"
      "    height: 250\n"
      "    Component.onCompleted: {\n"
      "        if (filter.isNew) {\n"
      "            for (var property in defaults)\n"
      "                filter.set(property, defaults[property]);\n"
      "            filter.savePreset(preset.parameters);\n"
      "        }\n"
      "        setControls();\n"
      "    }\n"
      "\n"
      "    GridLayout {\n"
      "        anchors.fill: parent\n"
      "        anchors.margins: 8\n"
      "        columns: 4\n"
      "\n"
      "        Label {\n"
      "            text: qsTr('Preset')\n"
      "            Layout.alignment: Qt.AlignRight\n"
      "        }\n"
      "\n"
      "        Shotcut.Preset {\n"
      "            id: preset\n"
      "\n"
      "            parameters: [" + propertyList(allProperties()) + "]\n"
      "            Layout.columnSpan: 3\n"
      "            onBeforePresetLoaded: resetSimpleKeyframes()\n"
      "            onPresetSelected: {\n"
      "                setControls();\n"
      "                initializeSimpleKeyframes();\n"
      "            }\n"
      "        }\n" + rows +
      "\n"
      "        Item {\n"
      "            Layout.fillHeight: true\n"
      "        }\n"
      "    }\n"
      "\n"
      "    Connections {\n"
      "        function onChanged() {\n"
      "            setControls();\n"
      "        }\n"
      "\n"
      "        function onInChanged() {\n"
      "            updateSimpleKeyframes();\n"
      "        }\n"
      "\n"
      "        function onOutChanged() {\n"
      "            updateSimpleKeyframes();\n"
      "        }\n"
      "\n"
      "        function onAnimateInChanged() {\n"
      "            updateSimpleKeyframes();\n"
      "        }\n"
      "\n"
      "        function onAnimateOutChanged() {\n"
      "            updateSimpleKeyframes();\n"
      "        }\n"
      "\n"
      "        function onPropertyChanged(name) {\n"
      "            setControls();\n"
      "        }\n"
      "\n"
      "        target: filter\n"
      "    }\n"
      "\n"
      "    Connections {\n"
      "        function onPositionChanged() {\n"
      "            setControls();\n"
      "        }\n"
      "\n"
      "        target: producer\n"
      "    }\n"
      "}\n";
}

}  // namespace tesselon::frei0r::editor_files
