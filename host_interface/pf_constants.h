/*
 * Names the numbers exchanged with the host, each with the interface type of the field or argument
 * it belongs to. The command constants select what an entry point call is for, the error numbers
 * carry the result back, and the flag groups are OR-ed into the word named for them. Equal values
 * occur in different groups, so a constant has meaning only in its own field. Two constexpr
 * functions build packed values, one for four-character format codes and one for the version, and
 * static_asserts compare selected constants with independently written numbers at compile time.
 */
#pragma once
// Numeric constants of the effect interface: commands, error numbers, flags, parameter
// types and limits. All are 32-bit patterns; bit-31 flags are spelled as unsigned
// patterns so that the Linux and Windows builds produce the same value.
#include "host_interface/pf_basic_types.h"

// Commands: the first argument of the entry point.
inline constexpr PF_Cmd PF_Cmd_ABOUT = 0;
// Setup and setdown commands come in nested pairs: global around sequence, sequence around frame.
// State made in one level's setup is released in that level's setdown.
inline constexpr PF_Cmd PF_Cmd_GLOBAL_SETUP = 1;
// The unused and reserved entries keep the numbering continuous; the values are fixed by the host,
// so entries must not be renumbered.
inline constexpr PF_Cmd PF_Cmd_UNUSED_0 = 2;
inline constexpr PF_Cmd PF_Cmd_GLOBAL_SETDOWN = 3;
inline constexpr PF_Cmd PF_Cmd_PARAMS_SETUP = 4;
inline constexpr PF_Cmd PF_Cmd_SEQUENCE_SETUP = 5;
// Follows loading or duplicating, when the sequence data may be in flattened form and has to be
// rebuilt for use in memory. FLATTEN is the opposite step, turning data with pointers into one
// block that can be stored.
inline constexpr PF_Cmd PF_Cmd_SEQUENCE_RESETUP = 6;
inline constexpr PF_Cmd PF_Cmd_SEQUENCE_FLATTEN = 7;
inline constexpr PF_Cmd PF_Cmd_SEQUENCE_SETDOWN = 8;
inline constexpr PF_Cmd PF_Cmd_DO_DIALOG = 9;
// The classic render path is FRAME_SETUP, RENDER, FRAME_SETDOWN. An effect that reports
// PF_OutFlag2_SUPPORTS_SMART_RENDER is driven by the two SMART commands instead.
inline constexpr PF_Cmd PF_Cmd_FRAME_SETUP = 10;
inline constexpr PF_Cmd PF_Cmd_RENDER = 11;
inline constexpr PF_Cmd PF_Cmd_FRAME_SETDOWN = 12;
inline constexpr PF_Cmd PF_Cmd_USER_CHANGED_PARAM = 13;
inline constexpr PF_Cmd PF_Cmd_UPDATE_PARAMS_UI = 14;
inline constexpr PF_Cmd PF_Cmd_EVENT = 15;
inline constexpr PF_Cmd PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16;
inline constexpr PF_Cmd PF_Cmd_COMPLETELY_GENERAL = 17;
inline constexpr PF_Cmd PF_Cmd_QUERY_DYNAMIC_FLAGS = 18;
inline constexpr PF_Cmd PF_Cmd_AUDIO_RENDER = 19;
inline constexpr PF_Cmd PF_Cmd_AUDIO_SETUP = 20;
inline constexpr PF_Cmd PF_Cmd_AUDIO_SETDOWN = 21;
inline constexpr PF_Cmd PF_Cmd_ARBITRARY_CALLBACK = 22;
// Comes before SMART_RENDER for a frame: the pre-render step states which inputs and area are
// needed, and the render step can check out only what was requested there.
inline constexpr PF_Cmd PF_Cmd_SMART_PRE_RENDER = 23;
inline constexpr PF_Cmd PF_Cmd_SMART_RENDER = 24;
inline constexpr PF_Cmd PF_Cmd_RESERVED1 = 25;
inline constexpr PF_Cmd PF_Cmd_RESERVED2 = 26;
inline constexpr PF_Cmd PF_Cmd_RESERVED3 = 27;
inline constexpr PF_Cmd PF_Cmd_GET_FLATTENED_SEQUENCE_DATA = 28;
inline constexpr PF_Cmd PF_Cmd_TRANSLATE_PARAMS_TO_PREFS = 29;
inline constexpr PF_Cmd PF_Cmd_RESERVED4 = 30;
// The GPU counterpart of SMART_RENDER; device setup has to succeed before it and device setdown
// ends the use of that device.
inline constexpr PF_Cmd PF_Cmd_SMART_RENDER_GPU = 31;
inline constexpr PF_Cmd PF_Cmd_GPU_DEVICE_SETUP = 32;
inline constexpr PF_Cmd PF_Cmd_GPU_DEVICE_SETDOWN = 33;
// One more than the last command, 33 + 1, so valid commands satisfy 0 <= cmd < 34. It is a count
// and not a command.
inline constexpr PF_Cmd PF_Cmd_NUM_CMDS = 34;

// Error numbers of the effect interface, of the shared A_Err set and of the basic suite.
inline constexpr PF_Err PF_Err_NONE = 0;
// Same number as A_Err_ALLOC, so an out-of-memory result keeps its meaning when it passes between
// the two error sets.
inline constexpr PF_Err PF_Err_OUT_OF_MEMORY = 4;
inline constexpr PF_Err PF_Err_INTERNAL_STRUCT_DAMAGED = 512;
inline constexpr PF_Err PF_Err_INVALID_INDEX = 513;
inline constexpr PF_Err PF_Err_UNRECOGNIZED_PARAM_TYPE = 514;
inline constexpr PF_Err PF_Err_INVALID_CALLBACK = 515;
inline constexpr PF_Err PF_Err_BAD_CALLBACK_PARAM = 516;
// Numbered among the errors so that it unwinds through the same non-zero checks, but it reports a
// user's cancel. Pass it on instead of replacing it with another code or showing a message.
inline constexpr PF_Err PF_Interrupt_CANCEL = 517;
inline constexpr PF_Err PF_Err_CANNOT_PARSE_KEYFRAME_TEXT = 518;
// Start of the effect interface's own range and equal to PF_Err_INTERNAL_STRUCT_DAMAGED.
// PF_Err_OUT_OF_MEMORY is 4 and lies below it, so a test for err >= PF_FIRST_ERR would miss that
// error.
inline constexpr PF_Err PF_FIRST_ERR = 512;
inline constexpr A_Err A_Err_NONE = 0;
inline constexpr A_Err A_Err_GENERIC = 1;
inline constexpr A_Err A_Err_STRUCT = 2;
inline constexpr A_Err A_Err_PARAMETER = 3;
inline constexpr A_Err A_Err_ALLOC = 4;
inline constexpr A_Err A_Err_MISSING_SUITE = 13;
// Zero means success in all three sets, so a comparison with zero works for each of them.
inline constexpr SPErr kSPNoError = 0;
// The basic-suite codes lie far outside the 512 to 518 range. Compare them by name, and map them
// to a PF_Err where the host expects one.
inline constexpr SPErr kSPSuiteNotFoundError = 0x53214664;
inline constexpr SPErr kSPUnimplementedError = 0x21494D50;
inline constexpr SPErr kSPBadParameterError = 0x5061726D;
// Negative, unlike the other errors here, so failure has to be tested as err != 0; err > 0 would
// take this one for success.
inline constexpr SPErr kSPOutOfMemoryError = -148;

// Parameter types (PF_ParamDef::param_type).
inline constexpr PF_ParamType PF_Param_RESERVED = -1;
// Zero is a real type, so a zero-filled PF_ParamDef already describes a layer and not an unset
// parameter.
inline constexpr PF_ParamType PF_Param_LAYER = 0;
inline constexpr PF_ParamType PF_Param_SLIDER = 1;
inline constexpr PF_ParamType PF_Param_FIX_SLIDER = 2;
inline constexpr PF_ParamType PF_Param_ANGLE = 3;
inline constexpr PF_ParamType PF_Param_CHECKBOX = 4;
inline constexpr PF_ParamType PF_Param_COLOR = 5;
inline constexpr PF_ParamType PF_Param_POINT = 6;
inline constexpr PF_ParamType PF_Param_POPUP = 7;
inline constexpr PF_ParamType PF_Param_CUSTOM = 8;
inline constexpr PF_ParamType PF_Param_NO_DATA = 9;
inline constexpr PF_ParamType PF_Param_FLOAT_SLIDER = 10;
inline constexpr PF_ParamType PF_Param_ARBITRARY_DATA = 11;
inline constexpr PF_ParamType PF_Param_PATH = 12;
// Opens a group that a later GROUP_END has to close. Both take up places in the parameter list, so
// they count when indices are assigned.
inline constexpr PF_ParamType PF_Param_GROUP_START = 13;
inline constexpr PF_ParamType PF_Param_GROUP_END = 14;
inline constexpr PF_ParamType PF_Param_BUTTON = 15;
inline constexpr PF_ParamType PF_Param_RESERVED2 = 16;
inline constexpr PF_ParamType PF_Param_RESERVED3 = 17;
inline constexpr PF_ParamType PF_Param_POINT_3D = 18;

// Parameter flags (flags), UI flags (ui_flags), value display flags and change flags.
inline constexpr PF_ParamFlags PF_ParamFlag_RESERVED1 = 0x00000001;
// Parameter flags are single bits and can be combined: CANNOT_TIME_VARY | SUPERVISE is 0x42.
inline constexpr PF_ParamFlags PF_ParamFlag_CANNOT_TIME_VARY = 0x00000002;
inline constexpr PF_ParamFlags PF_ParamFlag_CANNOT_INTERP = 0x00000004;
inline constexpr PF_ParamFlags PF_ParamFlag_COLLAPSE_TWIRLY = 0x00000020;
inline constexpr PF_ParamFlags PF_ParamFlag_SUPERVISE = 0x00000040;
// The same bit as COLLAPSE_TWIRLY under a second name; setting both is no different from setting
// one, and clearing either clears both.
inline constexpr PF_ParamFlags PF_ParamFlag_START_COLLAPSED = 0x00000020;
inline constexpr PF_ParamFlags PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS = 0x00000080;
inline constexpr PF_ParamFlags PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED = 0x00000100;
inline constexpr PF_ParamFlags PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 0x00000200;
// UI flags go in ui_flags and not in flags. Bit 0x20 shows why it matters: there it disables the
// control, in flags it collapses the twirly.
inline constexpr PF_ParamUIFlags PF_PUI_NONE = 0x00000000;
inline constexpr PF_ParamUIFlags PF_PUI_TOPIC = 0x00000001;
inline constexpr PF_ParamUIFlags PF_PUI_CONTROL = 0x00000002;
inline constexpr PF_ParamUIFlags PF_PUI_STD_CONTROL_ONLY = 0x00000004;
inline constexpr PF_ParamUIFlags PF_PUI_NO_ECW_UI = 0x00000008;
inline constexpr PF_ParamUIFlags PF_PUI_ECW_SEPARATOR = 0x00000010;
inline constexpr PF_ParamUIFlags PF_PUI_DISABLED = 0x00000020;
inline constexpr PF_ParamUIFlags PF_PUI_INVISIBLE = 0x00000200;
inline constexpr PF_ValueDisplayFlags PF_ValueDisplayFlag_NONE = 0x00000000;
inline constexpr PF_ValueDisplayFlags PF_ValueDisplayFlag_PERCENT = 0x00000001;
inline constexpr PF_ValueDisplayFlags PF_ValueDisplayFlag_PIXEL = 0x00000002;
inline constexpr A_long PF_ChangeFlag_CHANGED_VALUE = 0x00000001;

// Quality, alpha mode, field, world flags, layer defaults, sampling and transfer modes, misc.
inline constexpr PF_Quality PF_Quality_DRAWING_AUDIO = -1;
// The levels are ordered, but the lowest is -1, so quality cannot be treated as a true or false
// value.
inline constexpr PF_Quality PF_Quality_LO = 0;
inline constexpr PF_Quality PF_Quality_HI = 1;
// Zero selects premultiplied alpha, which makes it the mode of a cleared flags word.
inline constexpr PF_ModeFlags PF_MF_Alpha_PREMUL = 0;
inline constexpr PF_ModeFlags PF_MF_Alpha_STRAIGHT = 1;
inline constexpr PF_Field PF_Field_FRAME = 0;
inline constexpr PF_Field PF_Field_UPPER = 1;
inline constexpr PF_Field PF_Field_LOWER = 2;
inline constexpr PF_WorldFlags PF_WorldFlag_DEEP = 0x00000001;
inline constexpr PF_WorldFlags PF_WorldFlag_WRITEABLE = 0x00000002;
// 0x80000000 does not fit a signed 32-bit integer, so the unsigned pattern is cast and becomes
// -2147483648. Test the bit with (flags & bit) != 0, because the masked value is negative.
inline constexpr PF_WorldFlags PF_WorldFlag_RESERVED = (int32_t)0x80000000u;
// Negative so that it cannot collide with a parameter index; 0 means no layer here and must not be
// read as index 0.
inline constexpr PF_ParamIndex PF_LayerDefault_MYSELF = -1;
inline constexpr PF_ParamIndex PF_LayerDefault_NONE = 0;
inline constexpr PF_SampleEdgeBehav PF_SampleEdgeBehav_ZERO = 0;
inline constexpr PF_TransferMode PF_Xfer_NONE = -1;
// Zero is a plain copy, while no transfer at all is -1. A cleared mode field therefore still
// transfers pixels.
inline constexpr PF_TransferMode PF_Xfer_COPY = 0;
inline constexpr PF_TransferMode PF_Xfer_BEHIND = 1;
inline constexpr PF_TransferMode PF_Xfer_IN_FRONT = 2;
inline constexpr A_long PF_NewWorldFlag_NONE = 0x00000000;
// Without this flag, do not rely on the contents of a new world before writing to it.
inline constexpr A_long PF_NewWorldFlag_CLEAR_PIXELS = 0x00000001;
// Not interchangeable with PF_WorldFlag_DEEP: this one is 2, that one is 1. Passing the world flag
// to new_world would ask for cleared pixels and not for deep ones.
inline constexpr A_long PF_NewWorldFlag_DEEP_PIXELS = 0x00000002;
// Special value for the iterations argument of iterate_generic.
inline constexpr A_long PF_Iterations_ONCE_PER_PROCESSOR = -1;
inline constexpr A_long PF_MAX_THREADS = 32;
inline constexpr PF_InFlags PF_InFlag_NONE = 0x00000000;
inline constexpr PF_InFlags PF_InFlag_PROJECT_IS_RENDER_ONLY = 0x00000001;
inline constexpr PF_RenderOutputFlags PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS = 0x00000001;
inline constexpr PF_RenderOutputFlags PF_RenderOutputFlag_GPU_RENDER_POSSIBLE = 0x00000002;
inline constexpr PF_ChannelMask PF_ChannelMask_ALPHA = 0x00000001;
inline constexpr PF_ChannelMask PF_ChannelMask_RED = 0x00000002;
inline constexpr PF_ChannelMask PF_ChannelMask_GREEN = 0x00000004;
inline constexpr PF_ChannelMask PF_ChannelMask_BLUE = 0x00000008;
// The union of the four channel bits: 1 + 2 + 4 + 8 = 15.
inline constexpr PF_ChannelMask PF_ChannelMask_ARGB = 0x0000000F;
inline constexpr PF_GPU_Framework PF_GPU_Framework_NONE = 0;
// Frameworks are consecutive numbers, not bits: CUDA is 3, which equals OPENCL | METAL, so compare
// with == and never mask.
inline constexpr PF_GPU_Framework PF_GPU_Framework_OPENCL = 1;
inline constexpr PF_GPU_Framework PF_GPU_Framework_METAL = 2;
inline constexpr PF_GPU_Framework PF_GPU_Framework_CUDA = 3;

// Output flags (PF_OutData::out_flags).
inline constexpr PF_OutFlags PF_OutFlag_NONE = 0x00000000;
// Each flag below is one bit of out_flags. Bits 0x8, 0x4000 and 0x10000 have no name here.
inline constexpr PF_OutFlags PF_OutFlag_KEEP_RESOURCE_OPEN = 0x00000001;
inline constexpr PF_OutFlags PF_OutFlag_WIDE_TIME_INPUT = 0x00000002;
inline constexpr PF_OutFlags PF_OutFlag_NON_PARAM_VARY = 0x00000004;
inline constexpr PF_OutFlags PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x00000010;
inline constexpr PF_OutFlags PF_OutFlag_I_DO_DIALOG = 0x00000020;
inline constexpr PF_OutFlags PF_OutFlag_USE_OUTPUT_EXTENT = 0x00000040;
inline constexpr PF_OutFlags PF_OutFlag_SEND_DO_DIALOG = 0x00000080;
inline constexpr PF_OutFlags PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x00000100;
inline constexpr PF_OutFlags PF_OutFlag_I_EXPAND_BUFFER = 0x00000200;
// Promises that each output pixel depends only on the input pixel at the same position; an effect
// that reads neighbours, such as a blur, must not set it.
inline constexpr PF_OutFlags PF_OutFlag_PIX_INDEPENDENT = 0x00000400;
inline constexpr PF_OutFlags PF_OutFlag_I_WRITE_INPUT_BUFFER = 0x00000800;
inline constexpr PF_OutFlags PF_OutFlag_I_SHRINK_BUFFER = 0x00001000;
inline constexpr PF_OutFlags PF_OutFlag_WORKS_IN_PLACE = 0x00002000;
inline constexpr PF_OutFlags PF_OutFlag_CUSTOM_UI = 0x00008000;
inline constexpr PF_OutFlags PF_OutFlag_REFRESH_UI = 0x00020000;
inline constexpr PF_OutFlags PF_OutFlag_NOP_RENDER = 0x00040000;
inline constexpr PF_OutFlags PF_OutFlag_I_USE_SHUTTER_ANGLE = 0x00080000;
inline constexpr PF_OutFlags PF_OutFlag_I_USE_AUDIO = 0x00100000;
inline constexpr PF_OutFlags PF_OutFlag_I_AM_OBSOLETE = 0x00200000;
inline constexpr PF_OutFlags PF_OutFlag_FORCE_RERENDER = 0x00400000;
inline constexpr PF_OutFlags PF_OutFlag_PiPL_OVERRIDES_OUTDATA_OUTFLAGS = 0x00800000;
inline constexpr PF_OutFlags PF_OutFlag_I_HAVE_EXTERNAL_DEPENDENCIES = 0x01000000;
// Announces that the effect handles 16-bit channels, so its render code must then branch on the
// depth of the world.
inline constexpr PF_OutFlags PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000;
inline constexpr PF_OutFlags PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000;
inline constexpr PF_OutFlags PF_OutFlag_AUDIO_FLOAT_ONLY = 0x08000000;
inline constexpr PF_OutFlags PF_OutFlag_AUDIO_IIR = 0x10000000;
inline constexpr PF_OutFlags PF_OutFlag_I_SYNTHESIZE_AUDIO = 0x20000000;
inline constexpr PF_OutFlags PF_OutFlag_AUDIO_EFFECT_TOO = 0x40000000;
// Takes the sign bit, so an out_flags word containing it is negative; it needs the same cast as
// PF_WorldFlag_RESERVED.
inline constexpr PF_OutFlags PF_OutFlag_AUDIO_EFFECT_ONLY = (int32_t)0x80000000u;

// Output flags 2 (PF_OutData::out_flags2). PIX_INDEPENDENT and SUPPORTS_SMART_RENDER share
// the value 0x400 but live in different words.
inline constexpr PF_OutFlags2 PF_OutFlag2_NONE = 0x00000000;
// These belong in out_flags2 only. Bits 0x200, 0x800 and 0x10000 are unnamed.
inline constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS = 0x00000001;
inline constexpr PF_OutFlags2 PF_OutFlag2_I_USE_3D_CAMERA = 0x00000002;
inline constexpr PF_OutFlags2 PF_OutFlag2_I_USE_3D_LIGHTS = 0x00000004;
inline constexpr PF_OutFlags2 PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG = 0x00000008;
inline constexpr PF_OutFlags2 PF_OutFlag2_I_AM_THREADSAFE = 0x00000010;
inline constexpr PF_OutFlags2 PF_OutFlag2_CAN_COMBINE_WITH_DESTINATION = 0x00000020;
inline constexpr PF_OutFlags2 PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS = 0x00000040;
inline constexpr PF_OutFlags2 PF_OutFlag2_REVEALS_ZERO_ALPHA = 0x00000080;
inline constexpr PF_OutFlags2 PF_OutFlag2_PRESERVES_FULLY_OPAQUE_PIXELS = 0x00000100;
inline constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x00000400;
// Float worlds reach an effect through the smart render commands, so this goes together with
// SUPPORTS_SMART_RENDER.
inline constexpr PF_OutFlags2 PF_OutFlag2_FLOAT_COLOR_AWARE = 0x00001000;
inline constexpr PF_OutFlags2 PF_OutFlag2_I_USE_COLORSPACE_ENUMERATION = 0x00002000;
inline constexpr PF_OutFlags2 PF_OutFlag2_I_AM_DEPRECATED = 0x00004000;
inline constexpr PF_OutFlags2 PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER = 0x00008000;
inline constexpr PF_OutFlags2 PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT = 0x00020000;
inline constexpr PF_OutFlags2 PF_OutFlag2_I_USE_TIMECODE = 0x00040000;
inline constexpr PF_OutFlags2 PF_OutFlag2_DEPENDS_ON_UNREFERENCED_MASKS = 0x00080000;
inline constexpr PF_OutFlags2 PF_OutFlag2_OUTPUT_IS_WATERMARKED = 0x00100000;
inline constexpr PF_OutFlags2 PF_OutFlag2_I_MIX_GUID_DEPENDENCIES = 0x00200000;
inline constexpr PF_OutFlags2 PF_OutFlag2_AE13_5_THREADSAFE = 0x00400000;
inline constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA = 0x00800000;
inline constexpr PF_OutFlags2 PF_OutFlag2_CUSTOM_UI_ASYNC_MANAGER = 0x01000000;
inline constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_GPU_RENDER_F32 = 0x02000000;
inline constexpr PF_OutFlags2 PF_OutFlag2_RESERVED12 = 0x04000000;
// Lets the host run render commands on several threads at once, so anything global or static that
// rendering writes needs synchronisation, and sequence data must be treated as read-only there.
inline constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x08000000;
// For effects that do change sequence data while rendering with threads; the changes cannot be
// counted on to reach other threads.
inline constexpr PF_OutFlags2 PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER = 0x10000000;

// Release stages of the packed version.
inline constexpr A_long PF_Stage_DEVELOP = 0;
// Stages run from 0 to 3 and so fit exactly in the two stage bits of PF_VERSION.
inline constexpr A_long PF_Stage_ALPHA = 1;
inline constexpr A_long PF_Stage_BETA = 2;
inline constexpr A_long PF_Stage_RELEASE = 3;

// Lengths (string buffers are one longer for the NUL) and limits.
inline constexpr A_long PF_MAX_EFFECT_NAME_LEN = 31;
// With the NUL, the buffer for a name is 31 + 1 = 32 characters, so longer text has to be cut
// before it is copied.
inline constexpr A_long PF_MAX_EFFECT_PARAM_NAME_LEN = 31;
inline constexpr A_long PF_MAX_PARAM_DESCRIPTION_LEN = 31;
inline constexpr A_long PF_MAX_PARAM_VALUE_LEN = 31;
inline constexpr A_long PF_MAX_EFFECT_MSG_LEN = 255;
// At both limits, a world with 16-byte float pixels needs 30000 * 30000 * 16 = 14,400,000,000
// bytes. Size and offset arithmetic must therefore be done in 64 bits.
inline constexpr A_long PF_MAX_WORLD_WIDTH = 30000;
inline constexpr A_long PF_MAX_WORLD_HEIGHT = 30000;
inline constexpr A_long PF_MAX_CHAN8 = 255;
// 255 has no whole-number half: 127.5 is rounded up to 128. The 16-bit half below is exact.
inline constexpr A_long PF_HALF_CHAN8 = 128;
// Full intensity is 32768 and not 65535. It is one too large for a signed 16-bit integer, so
// channels need an unsigned type. Scaling from 8 bits is v * 32768 / 255, which maps 255 to 32768.
inline constexpr A_long PF_MAX_CHAN16 = 32768;
inline constexpr A_long PF_HALF_CHAN16 = 16384;
// Selectors for the host's platform data query; the numbers are not consecutive, so they cannot
// serve as a loop range.
inline constexpr A_long PF_PlatData_MAIN_WND = 0;
inline constexpr A_long PF_PlatData_RES_DLLINSTANCE = 4;
inline constexpr A_long PF_PlatData_EXE_FILE_PATH_W = 7;
inline constexpr A_long PF_PlatData_RES_FILE_PATH_W = 8;

// Pixel formats: four characters, the first in the lowest byte. A multi-character literal
// such as 'argb' packs the first character into the highest byte and so yields the BGRA32
// code; use these numbers.
inline constexpr PF_PixelFormat PF_PixelFormat_ARGB32 = 0x62677261;   // "argb", 8 bits
// The names count bits per pixel, the notes bits per channel: four channels of 16 bits make 64.
inline constexpr PF_PixelFormat PF_PixelFormat_ARGB64 = 0x36316561;   // "ae16", 16 bits
inline constexpr PF_PixelFormat PF_PixelFormat_ARGB128 = 0x32336561;  // "ae32", 32-bit float
inline constexpr PF_PixelFormat PF_PixelFormat_GPU_BGRA128 = 0x41444340;
inline constexpr PF_PixelFormat PF_PixelFormat_BGRA32 = 0x61726762;
inline constexpr PF_PixelFormat PF_PixelFormat_VUYA32 = 0x61797576;
// Non-zero, so a format variable cleared to zero does not compare equal to INVALID; set it
// explicitly.
inline constexpr PF_PixelFormat PF_PixelFormat_INVALID = 0x66646162;  // "badf"
inline constexpr PF_PixelFormat PF_PixelFormat_FORCE_LONG_INT = -1;

// Four characters packed first-in-lowest-byte, the way the host builds its format codes.
inline constexpr int32_t PF_FourCharLowFirst(char c0, char c1, char c2, char c3) {
  // Each char goes through uint8_t first, because a signed char above 0x7F would otherwise extend
  // its sign and set all higher bytes. Widening to uint32_t before the shift keeps the top
  // character from overflowing a signed integer. For 'a', 'r', 'g', 'b' the parts are 0x61,
  // 0x7200, 0x670000 and 0x62000000, together 0x62677261.
  return (int32_t)((uint32_t)(uint8_t)c0 | (uint32_t)(uint8_t)c1 << 8 | (uint32_t)(uint8_t)c2 << 16 |
                   (uint32_t)(uint8_t)c3 << 24);
}
static_assert(PF_PixelFormat_ARGB32 == PF_FourCharLowFirst('a', 'r', 'g', 'b'));
static_assert(PF_PixelFormat_ARGB64 == PF_FourCharLowFirst('a', 'e', '1', '6'));
static_assert(PF_PixelFormat_ARGB128 == PF_FourCharLowFirst('a', 'e', '3', '2'));
static_assert(PF_PixelFormat_INVALID == PF_FourCharLowFirst('b', 'a', 'd', 'f'));
// Reversing the four letters gives a different valid format, so a byte-order slip would swap
// ARGB32 and BGRA32 and not produce an unknown code.
static_assert(PF_PixelFormat_BGRA32 == PF_FourCharLowFirst('b', 'g', 'r', 'a'));
// The decimal forms check the hex constants independently of the packing function; for VUYA32 and
// GPU_BGRA128 they are the only check.
static_assert(PF_PixelFormat_ARGB32 == 1650946657 && PF_PixelFormat_ARGB64 == 909206881);
static_assert(PF_PixelFormat_ARGB128 == 842229089 && PF_PixelFormat_INVALID == 1717854562);
static_assert(PF_PixelFormat_BGRA32 == 1634887522 && PF_PixelFormat_VUYA32 == 1635349878);
static_assert(PF_PixelFormat_GPU_BGRA128 == 1094992704);

// Values where a slip is easy: the two bit-31 flags, the flags the plug-in reports, the
// 16-bit channel maximum and the basic-suite errors.
static_assert(PF_OutFlag_AUDIO_EFFECT_ONLY == -2147483647 - 1 && PF_WorldFlag_RESERVED == -2147483647 - 1);
// Converting back to unsigned must restore the single top bit.
static_assert((uint32_t)PF_OutFlag_AUDIO_EFFECT_ONLY == 0x80000000u);
static_assert(PF_OutFlag_DEEP_COLOR_AWARE == 33554432 && PF_OutFlag_USE_OUTPUT_EXTENT == 64);
// Equal by value, so putting one of them in the other's word compiles and silently sets a
// different capability.
static_assert(PF_OutFlag_PIX_INDEPENDENT == 1024 && PF_OutFlag2_SUPPORTS_SMART_RENDER == 1024);
static_assert(PF_OutFlag2_FLOAT_COLOR_AWARE == 4096 && PF_OutFlag2_SUPPORTS_THREADED_RENDERING == 134217728);
static_assert(PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER == 268435456);
static_assert(PF_MAX_CHAN16 == 32768 && PF_HALF_CHAN16 == 16384 && PF_MAX_CHAN8 == 255);
static_assert(PF_Err_BAD_CALLBACK_PARAM == 516 && PF_Err_OUT_OF_MEMORY == 4 && PF_Interrupt_CANCEL == 517);
static_assert(kSPSuiteNotFoundError == 1394689636 && kSPUnimplementedError == 558452048);
static_assert(kSPBadParameterError == 1348563565 && kSPOutOfMemoryError == -148);
static_assert(PF_Cmd_SMART_PRE_RENDER == 23 && PF_Cmd_SMART_RENDER == 24 && PF_Cmd_NUM_CMDS == 34);
static_assert(PF_ParamFlag_START_COLLAPSED == PF_ParamFlag_COLLAPSE_TWIRLY);

// Version packing of PF_OutData::my_version. The high bits (26-29) carry major versions above 7.
inline constexpr A_u_long PF_VERSION(A_u_long vers, A_u_long subvers, A_u_long bugvers, A_u_long stage,
                                     A_u_long build) {
  // Every field is masked to its width, so too large a value wraps without an error: minor and bug
  // versions hold 0 to 15, the build 0 to 511. The major version is split, its low three bits at
  // 19 to 21 and the next four at 26 to 29, which allows up to 127. Bits 22 to 25 stay zero.
  return ((vers >> 3) & 15u) << 26 | (vers & 7u) << 19 | (subvers & 15u) << 15 | (bugvers & 15u) << 11 |
         (stage & 3u) << 9 | (build & 511u);
}
static_assert(PF_VERSION(1, 0, 0, 0, 1) == 0x80001u);
// The parts are 0x80000 for major 1, 0x10000 for minor 2, 0x1800 for bug 3, 0x600 for the release
// stage and 4 for the build.
static_assert(PF_VERSION(1, 2, 3, 3, 4) == 0x91E04u);
// Major 13 splits into 1 and 5, giving 0x4000000 and 0x280000. Minor 28 keeps only 28 & 15 = 12,
// giving 0x60000, so it packs the same as minor 12.
static_assert(PF_VERSION(13, 28, 0, 0, 0) == 0x42E0000u);
