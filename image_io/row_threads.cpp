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

void expandInPlace(std::size_t count, std::size_t sourceBytes, std::size_t resultBytes,
                   OIIO::function_view<void(std::size_t, std::size_t)> convert) {
  auto wave = [&](std::size_t begin, std::size_t end) {
    OIIO::parallel_for_chunked(int64_t(begin), int64_t(end), 0,
                               [&](int64_t from, int64_t to) { convert(std::size_t(from), std::size_t(to)); });
  };
  // Results as long as the items replace each one where it lies: one wave.
  if (resultBytes == sourceBytes) return wave(0, count);
  // Items [0, done) are not converted yet. A wave takes [first, done) where the first of its
  // results starts past the last of its items (first × resultBytes ≥ done × sourceBytes), so
  // that no result overwrites an item of the same wave or of one to come.
  constexpr std::size_t kOneByOne = std::size_t(1) << 14;
  std::size_t done = count;
  while (done > kOneByOne) {
    const std::size_t first = (done * sourceBytes + resultBytes - 1) / resultBytes;
    wave(first, done);
    done = first;
  }
  // From the last: each result overwrites only items after its own, converted already.
  while (done > 0) {
    --done;
    convert(done, done + 1);
  }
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
