/*
 * Fixes the memory layout of the data that host and effect exchange on a command. The host fills
 * PF_InData, whose callback tables, effect_ref and pica_basicP are the effect's way back into the
 * host, and the effect writes its replies into PF_OutData. Handles for global, sequence and frame
 * data occur in both records: what the effect stores through one comes back through the other on
 * later commands. The two sides are built separately, so member order, width and padding form a
 * binary contract, which the offset conditions after the records spell out.
 */
#pragma once
// The two records passed with every command: what the host tells the effect (PF_InData)
// and what the effect answers (PF_OutData). Both are 408 bytes, so a size check alone
// cannot tell them apart; the offsets below can.
#include "host_interface/pf_basic_types.h"
#include "host_interface/pf_callbacks.h"
#include "host_interface/pf_constants.h"

extern "C" {

// Declared without a body because PF_InData just points to it; code that calls through pica_basicP
// needs the definition in pf_suites.h.
struct SPBasicSuite;

// The members take 14 bytes (8 + 2 + 2 + 2) and the 8-byte alignment of rate rounds the record up
// to 16.
struct PF_SoundFormatInfo {
  A_FpLong rate;
  A_short num_channels;
  A_short format;
  A_short sample_size;
};
TESSELON_X64_LAYOUT(sizeof(PF_SoundFormatInfo) == 16 && alignof(PF_SoundFormatInfo) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SoundFormatInfo, rate) == 0 && offsetof(PF_SoundFormatInfo, num_channels) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SoundFormatInfo, format) == 10 && offsetof(PF_SoundFormatInfo, sample_size) == 12);

// num_samples ends at 20, so four padding bytes bring dataP to 24. The buffer is untyped: fi tells
// how to interpret it and has to be read first.
struct PF_SoundWorld {
  PF_SoundFormatInfo fi;
  A_long num_samples;
  void* dataP;
};
TESSELON_X64_LAYOUT(sizeof(PF_SoundWorld) == 32 && alignof(PF_SoundWorld) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SoundWorld, fi) == 0 && offsetof(PF_SoundWorld, num_samples) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_SoundWorld, dataP) == 24);

// The interface version the host speaks.
struct PF_SpecVersion {
  A_short major;
  A_short minor;
};
TESSELON_X64_LAYOUT(sizeof(PF_SpecVersion) == 4 && alignof(PF_SpecVersion) == 2);
TESSELON_X64_LAYOUT(offsetof(PF_SpecVersion, major) == 0 && offsetof(PF_SpecVersion, minor) == 2);

// inter takes the first 176 bytes, so a slot added to or dropped from PF_InteractCallbacks moves
// utils and everything behind it. Alignment leaves two gaps: 4 bytes between total_sampL (ends at
// 348) and src_snd (352), and 4 after shutter_phase (ends at 404) to reach 408.
struct PF_InData {
  PF_InteractCallbacks inter;  // embedded, not a pointer
  PF_UtilCallbacks* utils;     // a pointer
  PF_ProgPtr effect_ref;
  PF_Quality quality;
  PF_SpecVersion version;
  A_long serial_num;
  A_long appl_id;
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  // Times are integers in units of 1/time_scale second. With time_scale 30000 and time_step 1001,
  // a current_time of 3003 is frame 3, at 3003 / 30000 = 0.1001 s.
  A_long current_time;
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  A_u_long time_scale;
  PF_Field field;
  PF_Fixed shutter_angle;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  // Fractions of full resolution: at half resolution the scale is 1/2, so a radius of 10 full-size
  // pixels has to be drawn as 10 * 1/2 = 5.
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  PF_InFlags in_flags;
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  A_long start_sampL;
  A_long dur_sampL;
  A_long total_sampL;
  PF_SoundWorld src_snd;
  SPBasicSuite* pica_basicP;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  PF_Fixed shutter_phase;
};
TESSELON_X64_LAYOUT(sizeof(PF_InData) == 408 && alignof(PF_InData) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_InData, inter) == 0 && offsetof(PF_InData, inter.checkout_param) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_InData, inter.checkin_param) == 8 && offsetof(PF_InData, inter.add_param) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_InData, inter.abort) == 24 && offsetof(PF_InData, inter.progress) == 32);
TESSELON_X64_LAYOUT(offsetof(PF_InData, utils) == 176 && offsetof(PF_InData, effect_ref) == 184);
TESSELON_X64_LAYOUT(offsetof(PF_InData, quality) == 192 && offsetof(PF_InData, version) == 196);
TESSELON_X64_LAYOUT(offsetof(PF_InData, version.major) == 196 && offsetof(PF_InData, version.minor) == 198);
TESSELON_X64_LAYOUT(offsetof(PF_InData, serial_num) == 200 && offsetof(PF_InData, appl_id) == 204);
TESSELON_X64_LAYOUT(offsetof(PF_InData, num_params) == 208 && offsetof(PF_InData, reserved) == 212);
TESSELON_X64_LAYOUT(offsetof(PF_InData, what_cpu) == 216 && offsetof(PF_InData, what_fpu) == 220);
TESSELON_X64_LAYOUT(offsetof(PF_InData, current_time) == 224 && offsetof(PF_InData, time_step) == 228);
TESSELON_X64_LAYOUT(offsetof(PF_InData, total_time) == 232 && offsetof(PF_InData, local_time_step) == 236);
TESSELON_X64_LAYOUT(offsetof(PF_InData, time_scale) == 240 && offsetof(PF_InData, field) == 244);
TESSELON_X64_LAYOUT(offsetof(PF_InData, shutter_angle) == 248 && offsetof(PF_InData, width) == 252);
TESSELON_X64_LAYOUT(offsetof(PF_InData, height) == 256 && offsetof(PF_InData, extent_hint) == 260);
TESSELON_X64_LAYOUT(offsetof(PF_InData, output_origin_x) == 276 && offsetof(PF_InData, output_origin_y) == 280);
TESSELON_X64_LAYOUT(offsetof(PF_InData, downsample_x) == 284 && offsetof(PF_InData, downsample_y) == 292);
TESSELON_X64_LAYOUT(offsetof(PF_InData, pixel_aspect_ratio) == 300 && offsetof(PF_InData, in_flags) == 308);
TESSELON_X64_LAYOUT(offsetof(PF_InData, global_data) == 312 && offsetof(PF_InData, sequence_data) == 320);
TESSELON_X64_LAYOUT(offsetof(PF_InData, frame_data) == 328 && offsetof(PF_InData, start_sampL) == 336);
TESSELON_X64_LAYOUT(offsetof(PF_InData, dur_sampL) == 340 && offsetof(PF_InData, total_sampL) == 344);
TESSELON_X64_LAYOUT(offsetof(PF_InData, src_snd) == 352 && offsetof(PF_InData, pica_basicP) == 384);
TESSELON_X64_LAYOUT(offsetof(PF_InData, pre_effect_source_origin_x) == 392);
TESSELON_X64_LAYOUT(offsetof(PF_InData, pre_effect_source_origin_y) == 396);
TESSELON_X64_LAYOUT(offsetof(PF_InData, shutter_phase) == 400);

// Padding follows name (36 to 40), num_params (52 to 56), flat_sdata_size (68 to 72) and dur_sampL
// (364 to 368), each time to align the member behind it to 8. global_data is at 40 here but at 312
// in PF_InData, so a pointer to the wrong record reads unrelated members.
struct PF_OutData {
  A_u_long my_version;  // packed, see PF_VERSION
  // 32 bytes inside the record: 31 characters and the terminating zero. Longer text runs into the
  // padding and then into global_data.
  A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
  PF_Handle global_data;
  A_long num_params;
  PF_Handle sequence_data;
  A_long flat_sdata_size;
  PF_Handle frame_data;
  A_long width;
  A_long height;
  PF_Point origin;
  PF_OutFlags out_flags;
  // Room for 255 characters and the terminator; a longer message overwrites start_sampL at offset
  // 356.
  A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
  A_long start_sampL;
  A_long dur_sampL;
  PF_SoundWorld dest_snd;
  PF_OutFlags2 out_flags2;
};
TESSELON_X64_LAYOUT(sizeof(PF_OutData) == 408 && alignof(PF_OutData) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, my_version) == 0 && offsetof(PF_OutData, name) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, global_data) == 40 && offsetof(PF_OutData, num_params) == 48);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, sequence_data) == 56 && offsetof(PF_OutData, flat_sdata_size) == 64);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, frame_data) == 72 && offsetof(PF_OutData, width) == 80);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, height) == 84 && offsetof(PF_OutData, origin) == 88);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, out_flags) == 96 && offsetof(PF_OutData, return_msg) == 100);
TESSELON_X64_LAYOUT(sizeof(PF_OutData::name) == 32 && sizeof(PF_OutData::return_msg) == 256);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, start_sampL) == 356 && offsetof(PF_OutData, dur_sampL) == 360);
TESSELON_X64_LAYOUT(offsetof(PF_OutData, dest_snd) == 368 && offsetof(PF_OutData, out_flags2) == 400);

}  // extern "C"
