#include "image_io/row_threads.h"

#include <OpenImageIO/parallel.h>

#include <algorithm>
#include <cstring>

namespace tesselon {

void forEachRow(int32_t rows, OIIO::function_view<void(int32_t)> rowTask) {
  if (rows <= 0) return;
  // Chunk size 0: OpenImageIO picks runs of about rows / (2 × threads), at least one row each.
  OIIO::parallel_for_chunked(0, rows, 0, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) rowTask(int32_t(y));
  });
}

void clearOnThreads(void* bytes, std::size_t size) {
  constexpr std::size_t kRun = std::size_t(1) << 20;
  const int64_t runs = int64_t((size + kRun - 1) / kRun);
  OIIO::parallel_for_chunked(0, runs, 0, [&](int64_t begin, int64_t end) {
    for (int64_t run = begin; run < end; ++run) {
      const std::size_t at = std::size_t(run) * kRun;
      std::memset(static_cast<std::byte*>(bytes) + at, 0, std::min(kRun, size - at));
    }
  });
}

}  // namespace tesselon
