// After the first frame an instance allocates nothing: this binary links the counting operator
// new and counts the allocations made while frames render.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <frei0r.h>
}

#include "harness/allocation_counting.h"

namespace {

TEST(FrameAllocations, NoneAfterTheFirstFrameInAnyMode) {
  constexpr unsigned kWidth = 96, kHeight = 64;
  std::vector<uint32_t> in(kWidth * kHeight), out(kWidth * kHeight);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = uint32_t(i * 2654435761u) | 0xff000000u;
  f0r_instance_t instance = f0r_construct(kWidth, kHeight);
  ASSERT_NE(instance, nullptr);
  // Map tiles with and without cutting, in full quality and draft, then clear and copy.
  const double settings[][7] = {{1.2, 0.9, 0.3, 0.3, 1, 0, 0.5}, {0.8, 0.7, 0.2, 0.1, 0, 1, 0.5},
                                {0.5, 1, 0.2, 0, 1, 0, 0.5},     {1, 1, 0.2, 0, 1, 0, 0.5}};
  auto renderWith = [&](const double* values) {
    for (int i = 0; i < 7; ++i) {
      double value = values[i];
      f0r_set_param_value(instance, &value, i);
    }
    f0r_update(instance, 0.0, in.data(), out.data());
  };
  renderWith(settings[0]);  // the first frame may set up what later frames reuse
  {
    tesselon::test_support::AllocationCounting counting;
    for (const auto& values : settings) renderWith(values);
    for (const auto& values : settings) renderWith(values);
    EXPECT_EQ(counting.counts().total(), 0);
  }
  f0r_destruct(instance);
}

}  // namespace
