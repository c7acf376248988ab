/*
 * Describes an effect's parameters in the form shared with the host. A PF_ParamDef carries a
 * common header (id, name, flags, UI size) and a union whose live record is chosen by param_type.
 * The same type serves to declare a parameter, with its limits and default, and to deliver its
 * current value during a command. Nothing inside the union tells which member was written, so
 * param_type has to be set or checked together with it. The offset conditions are given both
 * within the value records and from the start of PF_ParamDef.
 */
#pragma once
// Parameter definitions: PF_ParamDef and the value records of its union.
#include "host_interface/pf_basic_types.h"
#include "host_interface/pf_constants.h"
#include "host_interface/pf_world.h"

extern "C" {

// valid_min and valid_max bound the accepted value, slider_min and slider_max the range the
// control shows, which may be narrower: with valid 0..1000 and slider 0..100 a user can type 500
// but drag no further than 100. The two 32-byte strings put the limits at offset 68 (4 + 32 + 32).
struct PF_SliderDef {
  PF_ParamValue value;
  A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  PF_ParamValue valid_min;
  PF_ParamValue valid_max;
  PF_ParamValue slider_min;
  PF_ParamValue slider_max;
  PF_ParamValue dephault;
};
TESSELON_X64_LAYOUT(sizeof(PF_SliderDef) == 88 && alignof(PF_SliderDef) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_SliderDef, value) == 0 && offsetof(PF_SliderDef, value_str) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_SliderDef, value_desc) == 36 && offsetof(PF_SliderDef, valid_min) == 68);
TESSELON_X64_LAYOUT(offsetof(PF_SliderDef, valid_max) == 72 && offsetof(PF_SliderDef, slider_min) == 76);
TESSELON_X64_LAYOUT(offsetof(PF_SliderDef, slider_max) == 80 && offsetof(PF_SliderDef, dephault) == 84);

// Laid out like PF_SliderDef up to offset 88, but with 16.16 numbers in place of integers: 1.5 is
// stored as 1.5 * 65536 = 98304. Reading such a value through the integer record compiles and
// yields the raw 98304.
struct PF_FixedSliderDef {
  PF_Fixed value;
  A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  PF_Fixed valid_min;
  PF_Fixed valid_max;
  PF_Fixed slider_min;
  PF_Fixed slider_max;
  PF_Fixed dephault;
  // Number of decimals to display; it affects what the user reads, not the stored value.
  A_short precision;
  PF_ValueDisplayFlags display_flags;
};
TESSELON_X64_LAYOUT(sizeof(PF_FixedSliderDef) == 92 && alignof(PF_FixedSliderDef) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_FixedSliderDef, value) == 0 && offsetof(PF_FixedSliderDef, value_str) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_FixedSliderDef, value_desc) == 36 && offsetof(PF_FixedSliderDef, valid_min) == 68);
TESSELON_X64_LAYOUT(offsetof(PF_FixedSliderDef, valid_max) == 72 && offsetof(PF_FixedSliderDef, slider_min) == 76);
TESSELON_X64_LAYOUT(offsetof(PF_FixedSliderDef, slider_max) == 80 && offsetof(PF_FixedSliderDef, dephault) == 84);
TESSELON_X64_LAYOUT(offsetof(PF_FixedSliderDef, precision) == 88 && offsetof(PF_FixedSliderDef, display_flags) == 90);

// Not a widened PF_FixedSliderDef: there is no value_str, phase takes offset 8, and value is a
// double while the limits and the default are floats. A limit of 0.1 is therefore rounded to float
// and no longer compares equal to the double 0.1.
struct PF_FloatSliderDef {
  A_FpLong value;
  A_FpLong phase;
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  A_FpShort valid_min;
  A_FpShort valid_max;
  A_FpShort slider_min;
  A_FpShort slider_max;
  A_FpShort dephault;
  A_short precision;
  PF_ValueDisplayFlags display_flags;
  A_u_long fs_flags;
  A_FpShort curve_tolerance;
  // A single byte; three bytes of padding follow so that exponent lands on 84.
  PF_Boolean useExponent;
  A_FpShort exponent;
};
TESSELON_X64_LAYOUT(sizeof(PF_FloatSliderDef) == 88 && alignof(PF_FloatSliderDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_FloatSliderDef, value) == 0 && offsetof(PF_FloatSliderDef, phase) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_FloatSliderDef, value_desc) == 16 && offsetof(PF_FloatSliderDef, valid_min) == 48);
TESSELON_X64_LAYOUT(offsetof(PF_FloatSliderDef, valid_max) == 52 && offsetof(PF_FloatSliderDef, slider_min) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_FloatSliderDef, slider_max) == 60 && offsetof(PF_FloatSliderDef, dephault) == 64);
TESSELON_X64_LAYOUT(offsetof(PF_FloatSliderDef, precision) == 68 && offsetof(PF_FloatSliderDef, display_flags) == 70);
TESSELON_X64_LAYOUT(offsetof(PF_FloatSliderDef, fs_flags) == 72 && offsetof(PF_FloatSliderDef, curve_tolerance) == 76);
TESSELON_X64_LAYOUT(offsetof(PF_FloatSliderDef, useExponent) == 80 && offsetof(PF_FloatSliderDef, exponent) == 84);

// Angles in 16.16 degrees.
struct PF_AngleDef {
  // Full turns are kept: 450 degrees, a turn and a quarter, is 450 * 65536 = 29491200, so code
  // that needs just a direction has to reduce the angle itself. dephault comes before the limits
  // here, whereas the slider records put it after them, which matters for positional initialisers.
  PF_Fixed value;
  PF_Fixed dephault;
  PF_Fixed valid_min;
  PF_Fixed valid_max;
};
TESSELON_X64_LAYOUT(sizeof(PF_AngleDef) == 16 && alignof(PF_AngleDef) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_AngleDef, value) == 0 && offsetof(PF_AngleDef, dephault) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_AngleDef, valid_min) == 8 && offsetof(PF_AngleDef, valid_max) == 12);

// Holds a pointer and not the text, so the string has to stay alive at least while the host reads
// it.
union PF_CheckBoxNameUnion {
  const A_char* nameptr;  // the label beside the box, set when the parameter is added
};

// value is a 4-byte number but dephault a single byte; the reserved members fill offsets 5 to 8,
// which aligns the pointer. Setting dephault does not touch value, so a declaration that wants the
// two to agree sets both.
struct PF_CheckBoxDef {
  PF_ParamValue value;
  PF_Boolean dephault;
  A_char reserved;
  A_short reserved1;
  PF_CheckBoxNameUnion u;
};
TESSELON_X64_LAYOUT(sizeof(PF_CheckBoxDef) == 16 && alignof(PF_CheckBoxDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_CheckBoxDef, value) == 0 && offsetof(PF_CheckBoxDef, dephault) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_CheckBoxDef, reserved) == 5 && offsetof(PF_CheckBoxDef, reserved1) == 6);
TESSELON_X64_LAYOUT(offsetof(PF_CheckBoxDef, u) == 8 && offsetof(PF_CheckBoxDef, u.nameptr) == 8);

// Colours are stored with 8 bits per channel whatever depth is being rendered. Code that works in
// float has to scale them, so a channel of 255 becomes 255 / 255 = 1.0.
struct PF_ColorDef {
  PF_Pixel value;
  PF_Pixel dephault;
};
TESSELON_X64_LAYOUT(sizeof(PF_ColorDef) == 8 && alignof(PF_ColorDef) == 1);
TESSELON_X64_LAYOUT(offsetof(PF_ColorDef, value) == 0 && offsetof(PF_ColorDef, dephault) == 4);

// Position in 16.16; the defaults are 16.16 percentages of the layer.
struct PF_PointDef {
  // Value and default use different units. On a layer 1920 pixels wide, a default of 50 percent is
  // x_dephault = 50 * 65536 = 3276800, while the matching full-resolution x_value is 960 * 65536 =
  // 62914560. Copying one into the other puts the point in the wrong place.
  PF_Fixed x_value;
  PF_Fixed y_value;
  A_char reserved[3];
  PF_Boolean restrict_bounds;
  PF_Fixed x_dephault;
  PF_Fixed y_dephault;
};
TESSELON_X64_LAYOUT(sizeof(PF_PointDef) == 20 && alignof(PF_PointDef) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_PointDef, x_value) == 0 && offsetof(PF_PointDef, y_value) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_PointDef, reserved) == 8 && offsetof(PF_PointDef, restrict_bounds) == 11);
TESSELON_X64_LAYOUT(offsetof(PF_PointDef, x_dephault) == 12 && offsetof(PF_PointDef, y_dephault) == 16);

union PF_PopupNamesUnion {
  const A_char* namesptr;  // choices separated by '|'
};

// value and dephault are 1-based choice numbers.
struct PF_PopupDef {
  // For "Red|Green|Blue" num_choices is 3 and value 2 means Green, so a zero-based table is
  // indexed with value - 1. A zeroed record holds 0, which is not a choice and would give index
  // -1.
  PF_ParamValue value;
  A_short num_choices;
  A_short dephault;
  PF_PopupNamesUnion u;
};
TESSELON_X64_LAYOUT(sizeof(PF_PopupDef) == 16 && alignof(PF_PopupDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PopupDef, value) == 0 && offsetof(PF_PopupDef, num_choices) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_PopupDef, dephault) == 6 && offsetof(PF_PopupDef, u) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PopupDef, u.namesptr) == 8);

// The data lives behind handles: copying this record copies references and leaves two records
// sharing one block. After pad, four more bytes of padding align dephault to 8.
struct PF_ArbitraryDef {
  A_short id;
  A_short pad;
  PF_Handle dephault;
  PF_Handle value;
  void* refconPV;
};
TESSELON_X64_LAYOUT(sizeof(PF_ArbitraryDef) == 32 && alignof(PF_ArbitraryDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ArbitraryDef, id) == 0 && offsetof(PF_ArbitraryDef, pad) == 2);
TESSELON_X64_LAYOUT(offsetof(PF_ArbitraryDef, dephault) == 8 && offsetof(PF_ArbitraryDef, value) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_ArbitraryDef, refconPV) == 24);

// Holds an identifier and no vertices, so the outline itself has to be obtained separately.
struct PF_PathDef {
  A_u_long path_id;
  A_long reserved0;
  A_long dephault;
};
TESSELON_X64_LAYOUT(sizeof(PF_PathDef) == 12 && alignof(PF_PathDef) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_PathDef, path_id) == 0 && offsetof(PF_PathDef, reserved0) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_PathDef, dephault) == 8);

union PF_ButtonNameUnion {
  const A_char* namesptr;
};

// Four padding bytes follow value, which puts the pointer at offset 8, the same place as in the
// checkbox and popup records.
struct PF_ButtonDef {
  PF_ParamValue value;
  PF_ButtonNameUnion u;
};
TESSELON_X64_LAYOUT(sizeof(PF_ButtonDef) == 16 && alignof(PF_ButtonDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ButtonDef, value) == 0 && offsetof(PF_ButtonDef, u) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ButtonDef, u.namesptr) == 8);

// Coordinates and defaults are doubles, unlike the 16.16 members of PF_PointDef, so no division by
// 65536 applies. Six doubles take 48 bytes and the reserved 16 complete the 64.
struct PF_Point3DDef {
  A_FpLong x_value;
  A_FpLong y_value;
  A_FpLong z_value;
  A_FpLong x_dephault;
  A_FpLong y_dephault;
  A_FpLong z_dephault;
  A_char reserved[16];
};
TESSELON_X64_LAYOUT(sizeof(PF_Point3DDef) == 64 && alignof(PF_Point3DDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Point3DDef, x_value) == 0 && offsetof(PF_Point3DDef, y_value) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Point3DDef, z_value) == 16 && offsetof(PF_Point3DDef, x_dephault) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_Point3DDef, y_dephault) == 32 && offsetof(PF_Point3DDef, z_dephault) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_Point3DDef, reserved) == 48);

// The value of a parameter; which member is live follows param_type.
union PF_ParamDefUnion {
  // The layer record sets the size of the union: the next largest, PF_FixedSliderDef, has 92
  // bytes, which cannot account for 120. A PF_ParamDef thus has the same size whatever its type,
  // and smaller value records leave unused bytes behind them.
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FixedSliderDef fd;
  PF_AngleDef ad;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_PopupDef pd;
  PF_FloatSliderDef fs_d;
  PF_ArbitraryDef arb_d;
  PF_PathDef path_d;
  PF_ButtonDef button_d;
  PF_Point3DDef point3d_d;
};
TESSELON_X64_LAYOUT(sizeof(PF_ParamDefUnion) == 120 && alignof(PF_ParamDefUnion) == 8);

// The id is given when adding a parameter; the host reuses the word for change flags.
union PF_ParamIdUnion {
  // Both names refer to the same four bytes, so storing change_flags destroys the id; keep the id
  // elsewhere if it is needed afterwards.
  A_long id;
  A_long change_flags;
};

// The header takes 56 bytes, so adding 56 to an offset in a value record gives its place here: a
// fixed slider's dephault is at 56 + 84 = 140, the checkbox label pointer at 56 + 8 = 64. Clear
// the record before declaring the next parameter with it, since a reused one keeps union bytes of
// the previous type.
struct PF_ParamDef {
  PF_ParamIdUnion uu;
  PF_ParamUIFlags ui_flags;
  A_short ui_width;
  A_short ui_height;
  PF_ParamType param_type;
  // 31 characters and the terminator; longer text would spill into flags at offset 48.
  A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
  PF_ParamFlags flags;
  A_long unused;
  PF_ParamDefUnion u;
};
TESSELON_X64_LAYOUT(sizeof(PF_ParamDef) == 176 && alignof(PF_ParamDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, uu) == 0 && offsetof(PF_ParamDef, uu.id) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, uu.change_flags) == 0 && offsetof(PF_ParamDef, ui_flags) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, ui_width) == 8 && offsetof(PF_ParamDef, ui_height) == 10);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, param_type) == 12 && offsetof(PF_ParamDef, name) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, flags) == 48 && offsetof(PF_ParamDef, unused) == 52);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u) == 56 && offsetof(PF_ParamDef, u.ld) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.fd.value) == 56 && offsetof(PF_ParamDef, u.fs_d.value) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.ad.value) == 56 && offsetof(PF_ParamDef, u.bd.value) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.pd.value) == 56 && offsetof(PF_ParamDef, u.cd.value) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.td.x_value) == 56 && offsetof(PF_ParamDef, u.td.y_value) == 60);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.ld.world_flags) == 72 && offsetof(PF_ParamDef, u.ld.data) == 80);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.ld.rowbytes) == 88 && offsetof(PF_ParamDef, u.ld.width) == 92);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.ld.height) == 96 && offsetof(PF_ParamDef, u.fd.dephault) == 140);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.sd) == 56 && offsetof(PF_ParamDef, u.arb_d) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.path_d) == 56 && offsetof(PF_ParamDef, u.button_d) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_ParamDef, u.point3d_d) == 56 && offsetof(PF_ParamDef, u.bd.u.nameptr) == 64);

// PF_Cmd_USER_CHANGED_PARAM's extra record.
struct PF_UserChangedParamExtra {
  // A position in the params array, where the input layer is 0, so the first parameter added by
  // the effect is 1. It is not the uu.id given at declaration.
  PF_ParamIndex param_index;
};
TESSELON_X64_LAYOUT(sizeof(PF_UserChangedParamExtra) == 4 && alignof(PF_UserChangedParamExtra) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_UserChangedParamExtra, param_index) == 0);

// The entry point's params argument: params[0] is the input layer.
typedef PF_ParamDef** PF_ParamList;

}  // extern "C"
