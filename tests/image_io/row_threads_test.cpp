#include "image_io/row_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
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

// Every item becomes its result where the results lie, whatever the waves: for counts below, at
// and past the part done one by one, and for results as long as, and two to four times as
// long as, the items.
TEST(ExpandInPlace, EveryItemBecomesItsResult) {
  struct Sizes {
    std::size_t source, result;
  };
  for (const Sizes sizes : {Sizes{12, 16}, Sizes{8, 16}, Sizes{1, 4}, Sizes{2, 8}, Sizes{3, 4}, Sizes{16, 16}}) {
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(16384), std::size_t(16385),
                                    std::size_t(200003)}) {
      auto byteOf = [](std::size_t item, std::size_t at) { return (unsigned char)(item * 7 + at * 31 + 1); };
      std::vector<unsigned char> memory(count * sizes.result + 1, 0xA5);
      for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t b = 0; b < sizes.source; ++b) memory[k * sizes.source + b] = byteOf(k, b);
      }
      std::vector<std::atomic<int>> visits(count);
      expandInPlace(count, sizes.source, sizes.result, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
          visits[k].fetch_add(1);
          unsigned char item[16];
          std::memcpy(item, memory.data() + k * sizes.source, sizes.source);
          // The result: the item's bytes reversed, then its number's low byte.
          for (std::size_t b = 0; b < sizes.result; ++b) {
            memory[k * sizes.result + b] = b < sizes.source ? item[sizes.source - 1 - b] : (unsigned char)(k);
          }
        }
      });
      const std::string what = std::to_string(count) + " items of " + std::to_string(sizes.source) + " bytes to " +
                               std::to_string(sizes.result);
      for (std::size_t k = 0; k < count; ++k) {
        ASSERT_EQ(visits[k].load(), 1) << "item " << k << ", " << what;
        for (std::size_t b = 0; b < sizes.result; ++b) {
          const unsigned char expected = b < sizes.source ? byteOf(k, sizes.source - 1 - b) : (unsigned char)(k);
          ASSERT_EQ(memory[k * sizes.result + b], expected) << "item " << k << " byte " << b << ", " << what;
        }
      }
      EXPECT_EQ(memory.back(), 0xA5) << what;
    }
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
