// Instances are independent: two instances rendering in two threads at once give the frames
// that each gives alone, one after the other (and, under ThreadSanitizer, share nothing).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/frei0r/frei0r_test_support.h"

extern "C" {
#include <frei0r.h>
}

namespace tesselon::testing {
namespace {

// Renders the frames in turn on one instance, with the values changed before each frame.
std::vector<Frame> renderSeries(const Frame& input, const std::vector<FilterValues>& series) {
  std::vector<Frame> frames;
  f0r_instance_t instance = f0r_construct(unsigned(input.width), unsigned(input.height));
  if (instance == nullptr) {
    ADD_FAILURE() << "f0r_construct failed";
    return frames;
  }
  for (const FilterValues& values : series) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      double value = values[i];
      f0r_set_param_value(instance, &value, int(i));
    }
    Frame out{input.width, input.height, std::vector<uint32_t>(input.rgba.size())};
    f0r_update(instance, 0.0, input.rgba.data(), out.rgba.data());
    frames.push_back(std::move(out));
  }
  f0r_destruct(instance);
  return frames;
}

TEST(InstanceThreads, TwoInstancesAtOnceRenderAsEachAlone) {
  const Frame input = frameOf(patternImage(160, 96));
  const std::vector<FilterValues> first = {{1.2, 0.9, 0.3, 0.3, 1, 0, 0.5}, {0.8, 0.7, 0.2, 0.1, 1, 1, 0.5}};
  const std::vector<FilterValues> second = {{-0.3, 1.1, 0.15, 0.6, 0, 0, 0.5}, {1.4, 1.3, 0.4, 0.9, 1, 0, 1.0}};
  const std::vector<Frame> firstAlone = renderSeries(input, first);
  const std::vector<Frame> secondAlone = renderSeries(input, second);

  std::vector<Frame> firstTogether, secondTogether;
  std::thread a([&] { firstTogether = renderSeries(input, first); });
  std::thread b([&] { secondTogether = renderSeries(input, second); });
  a.join();
  b.join();
  EXPECT_TRUE(firstTogether == firstAlone);
  EXPECT_TRUE(secondTogether == secondAlone);
  EXPECT_FALSE(firstAlone[0] == secondAlone[0]);  // the two really render different frames
}

}  // namespace
}  // namespace tesselon::testing
