#pragma once
// The fused rows in each instruction set's lanes (fused_rows_body.h compiled once per set).
#include <cstdint>

#include "frame_renderer/fused_rows.h"

namespace tesselon::frame_renderer {
namespace sse2 {
void renderRows(const FusedFrame& frame, int32_t firstRow, int32_t endRow);
}
namespace avx2 {
void renderRows(const FusedFrame& frame, int32_t firstRow, int32_t endRow);
}
namespace avx512 {
void renderRows(const FusedFrame& frame, int32_t firstRow, int32_t endRow);
}
}  // namespace tesselon::frame_renderer
