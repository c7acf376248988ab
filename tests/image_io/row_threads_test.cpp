#include "image_io/row_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace tesselon {
namespace {

TEST(ForEachRow, VisitsEveryRowOnce) {
  for (const int32_t rows : {0, 1, 2, 31, 1080, 2161}) {
    std::vector<std::atomic<int>> visits(std::size_t(rows) + 1);
    forEachRow(rows, [&](int32_t y) { visits[std::size_t(y)].fetch_add(1); });
    for (int32_t y = 0; y < rows; ++y) ASSERT_EQ(visits[std::size_t(y)].load(), 1) << "row " << y << " of " << rows;
    EXPECT_EQ(visits[std::size_t(rows)].load(), 0) << rows << " rows";
  }
}

TEST(ClearOnThreads, ZeroesExactlyTheBytesGiven) {
  // Sizes below, at and past the runs the clearing is split into.
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1) << 20, (std::size_t(3) << 20) + 5}) {
    std::vector<unsigned char> bytes(size + 2, 0xA5);
    clearOnThreads(bytes.data() + 1, size);
    EXPECT_EQ(bytes.front(), 0xA5) << size;
    EXPECT_EQ(bytes.back(), 0xA5) << size;
    for (std::size_t i = 1; i <= size; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i << " of " << size;
  }
}

}  // namespace
}  // namespace tesselon
