#pragma once
// The fused rows of an 8-bit MapTiles render of a whole frame: per row, the kernel's mapping,
// the sample and the blend inlined and done for several pixels at once in the lanes of vector
// registers, giving exactly the bytes of the per-pixel kernels (engine/tile_kernels.h) with the
// area sampler (host_pixel_services/sampling.h). Exact by construction: every value is computed with
// the same IEEE operations as there, or is an integer that double holds exactly (the samples'
// sums, the blend's products), and its divisions are exact once truncated or rounded; the float
// mix of taps of one alpha in drafts is exact by a bound on its roundings, and the few lanes
// the bound leaves in doubt are mixed again exactly (shared_alpha_mix_steps.h). A lane whose
// position leaves the int32 range (tiny and huge scales) is handed to the per-pixel kernel.
#include <cstdint>
#include <vector>

#include "engine/pixel_types.h"
#include "engine/tile_geometry.h"
#include "frame_renderer/frame_path.h"

namespace tesselon::frame_renderer {

// The mapping's terms that depend only on the column: the offset from the tile's centre, the
// centre, and the offset times the matrix's first column. Made once per frame.
class ColumnTerms {
 public:
  explicit ColumnTerms(int32_t width);
  void compute(const TileMapRecord& record);

  // Room for the last batch of lanes beyond the width; those columns repeat the last one.
  static constexpr int32_t kMaxLanes = 16;

  const double* local() const { return terms_.data(); }
  const double* centre() const { return terms_.data() + stride_; }
  const double* localM00() const { return terms_.data() + 2 * stride_; }
  const double* localM10() const { return terms_.data() + 3 * stride_; }

 private:
  int32_t width_;
  std::size_t stride_;
  std::vector<double> terms_;
};

// The pixels past the end of a fused frame's input that the rows may read (and weigh by 0): the
// area sampler reads each row of a box four pixels at a time.
inline constexpr std::size_t kInputPadding = 3;

struct FusedFrame {
  const TileMapRecord* record;  // the plan's; its sampler renders the lanes handed back
  TileKernel kernel;
  // width x height pixels in the engine's order, rows packed, and kInputPadding readable pixels
  // after them
  const Pixel8* input;
  uint32_t* output;       // width x height RGBA8888 pixels, rows packed; not the input's memory
  int32_t width;
  int32_t height;
  const ColumnTerms* columns;  // computed for this record
};

// Whether the fused rows render this record: both images at one origin, and area boxes of at
// most four pixels on each axis (whose sums double holds exactly). Otherwise the frame takes
// the per-pixel path.
bool fusedRowsTake(const TileMapRecord& record);

// Renders the rows [firstRow, endRow) of the frame with the path's lanes (not Scalar).
void renderFusedRows(FramePath path, const FusedFrame& frame, int32_t firstRow, int32_t endRow);

// The per-pixel reference for one pixel of the frame: the kernel on a transparent black pixel,
// as a host's new output world starts.
Pixel8 referencePixel(const FusedFrame& frame, int32_t x, int32_t y);

}  // namespace tesselon::frame_renderer
