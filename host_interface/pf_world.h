/*
 * Fixes the memory layout of the records that describe an image and the settings of a sample. A
 * PF_SampPB points at its source image through src and holds a PF_CompositeMode by value, so the
 * layout of the smaller record is part of the larger one. The TESSELON_X64_LAYOUT lines state the
 * size, alignment and field offsets that the declarations have to produce on x64. Reordering,
 * resizing or inserting a field breaks those numbers, and with them the agreement with the host.
 */
#pragma once
// Worlds (images) and the sampling parameter block.
#include "host_interface/pf_basic_types.h"

extern "C" {

// One image. Pixel (x, y) starts at data + y * rowbytes + x * pixel size (4, 8 or 16);
// rowbytes may exceed width * pixel size. The padding gaps at 20, 60 and 76 are the host's.
struct PF_LayerDef {
  void* reserved0;
  void* reserved1;
  PF_WorldFlags world_flags;
  PF_PixelPtr data;
  // A distance in bytes, not pixels: 100 pixels of 4 bytes fill 400 bytes, and with rowbytes 416
  // the next row starts 16 bytes after the last pixel.
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_LRect extent_hint;
  void* platform_ref;
  A_long reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  A_long origin_x;
  A_long origin_y;
  A_long reserved_long3;
  A_long dephault;
};
typedef PF_LayerDef PF_EffectWorld;

// The pointers force the alignment of 8. The last field ends at 116 + 4 = 120, a multiple of 8, so
// there is no tail padding.
TESSELON_X64_LAYOUT(sizeof(PF_LayerDef) == 120 && alignof(PF_LayerDef) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, reserved0) == 0 && offsetof(PF_LayerDef, reserved1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, world_flags) == 16 && offsetof(PF_LayerDef, data) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, rowbytes) == 32 && offsetof(PF_LayerDef, width) == 36);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, height) == 40 && offsetof(PF_LayerDef, extent_hint) == 44);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, platform_ref) == 64 && offsetof(PF_LayerDef, reserved_long1) == 72);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, reserved_long4) == 80 && offsetof(PF_LayerDef, pix_aspect_ratio) == 88);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, reserved_long2) == 96 && offsetof(PF_LayerDef, origin_x) == 104);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, origin_y) == 108 && offsetof(PF_LayerDef, reserved_long3) == 112);
TESSELON_X64_LAYOUT(offsetof(PF_LayerDef, dephault) == 116);

struct PF_CompositeMode {
  PF_TransferMode xfer;
  A_long rand_seed;
  A_u_char opacity;
  PF_Boolean rgb_only;
  A_u_short opacitySu;
};
// With size 12 and alignment 4 the record fits at offset 36 of PF_SampPB and ends at 48, where the
// next pointer can follow without a gap.
TESSELON_X64_LAYOUT(sizeof(PF_CompositeMode) == 12 && alignof(PF_CompositeMode) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_CompositeMode, xfer) == 0 && offsetof(PF_CompositeMode, rand_seed) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_CompositeMode, opacity) == 8 && offsetof(PF_CompositeMode, rgb_only) == 9);
TESSELON_X64_LAYOUT(offsetof(PF_CompositeMode, opacitySu) == 10);

// The sampling parameter block handed to the samplers. Radii and area are 16.16.
struct PF_SampPB {
  // In 16.16 a radius of 1.5 pixels is 98304.
  PF_Fixed x_radius;
  PF_Fixed y_radius;
  PF_Fixed area;
  PF_EffectWorld* src;
  PF_SampleEdgeBehav samp_behave;
  A_long allow_asynch;
  A_long motion_blur;
  PF_CompositeMode comp_mode;
  PF_PixelPtr mask0;
  A_u_char* fcm_table;
  A_u_char* fcd_table;
  A_long reserved[8];
};
TESSELON_X64_LAYOUT(sizeof(PF_SampPB) == 104 && alignof(PF_SampPB) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SampPB, x_radius) == 0 && offsetof(PF_SampPB, y_radius) == 4);
// area ends at 12 and the pointer needs a multiple of 8, which leaves four bytes of padding before
// src.
TESSELON_X64_LAYOUT(offsetof(PF_SampPB, area) == 8 && offsetof(PF_SampPB, src) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_SampPB, samp_behave) == 24 && offsetof(PF_SampPB, allow_asynch) == 28);
TESSELON_X64_LAYOUT(offsetof(PF_SampPB, motion_blur) == 32 && offsetof(PF_SampPB, comp_mode) == 36);
TESSELON_X64_LAYOUT(offsetof(PF_SampPB, mask0) == 48 && offsetof(PF_SampPB, fcm_table) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_SampPB, fcd_table) == 64 && offsetof(PF_SampPB, reserved) == 72);

}  // extern "C"
