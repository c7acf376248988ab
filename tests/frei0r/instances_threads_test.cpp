// Instances are independent: two instances rendering in two threads at once give the frames
// that each gives alone, one after the other (and, under ThreadSanitizer, share nothing).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

extern "C" {
#include <frei0r.h>
}

namespace {

constexpr unsigned kWidth = 160, kHeight = 96;
using Values = std::array<double, 7>;
using Frame = std::vector<uint32_t>;

// Varied colours and alpha, the same each call.
Frame inputFrame() {
  Frame frame(kWidth * kHeight);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u) ^ uint32_t(i << 7);
  return frame;
}

// Renders the frames in turn on one instance, with the values changed before each frame.
std::vector<Frame> renderSeries(const Frame& input, const std::vector<Values>& series) {
  std::vector<Frame> frames;
  f0r_instance_t instance = f0r_construct(kWidth, kHeight);
  if (instance == nullptr) {
    ADD_FAILURE() << "f0r_construct failed";
    return frames;
  }
  for (const Values& values : series) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      double value = values[i];
      f0r_set_param_value(instance, &value, int(i));
    }
    Frame out(input.size());
    f0r_update(instance, 0.0, input.data(), out.data());
    frames.push_back(std::move(out));
  }
  f0r_destruct(instance);
  return frames;
}

TEST(InstanceThreads, TwoInstancesAtOnceRenderAsEachAlone) {
  const Frame input = inputFrame();
  const std::vector<Values> first = {{1.2, 0.9, 0.3, 0.3, 1, 0, 0.5}, {0.8, 0.7, 0.2, 0.1, 1, 1, 0.5}};
  const std::vector<Values> second = {{-0.3, 1.1, 0.15, 0.6, 0, 0, 0.5}, {1.4, 1.3, 0.4, 0.9, 1, 0, 1.0}};
  const std::vector<Frame> firstAlone = renderSeries(input, first);
  const std::vector<Frame> secondAlone = renderSeries(input, second);

  std::vector<Frame> firstTogether, secondTogether;
  std::thread a([&] { firstTogether = renderSeries(input, first); });
  std::thread b([&] { secondTogether = renderSeries(input, second); });
  a.join();
  b.join();
  EXPECT_TRUE(firstTogether == firstAlone);
  EXPECT_TRUE(secondTogether == secondAlone);
  ASSERT_EQ(firstAlone.size(), 2u);
  ASSERT_EQ(secondAlone.size(), 2u);
  EXPECT_FALSE(firstAlone[0] == secondAlone[0]);  // the two really render different frames
}

}  // namespace
