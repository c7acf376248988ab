#pragma once
// Frames rendered on a thread of their own, one frame behind OBS: each call hands the worker the
// new frame when it is free and gives back the last frame it finished, whole. OBS's thread then
// waits for nothing but two copies, and what it shows is always a finished render (never a
// frame the worker is still writing), at the cost of showing each render a frame or more late.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tesselon::obs {

class BehindRenderer {
 public:
  // Renders width x height packed 4-byte pixels in place.
  using Render = std::function<void(uint32_t width, uint32_t height, uint8_t* pixels)>;

  explicit BehindRenderer(Render render);
  BehindRenderer(const BehindRenderer&) = delete;
  BehindRenderer& operator=(const BehindRenderer&) = delete;
  ~BehindRenderer();

  // A finished frame to give back until the worker has finished one of its own (the last frame
  // rendered before the filter fell behind).
  void seed(uint32_t width, uint32_t height, int kind, const uint8_t* pixels);

  // Hands pixels to the worker when it is free, then writes the last finished frame of the same
  // size and kind (the pixels' byte order) over them. False, with the pixels left as they are,
  // when there is none.
  bool exchange(uint32_t width, uint32_t height, int kind, uint8_t* pixels);

  // Waits for the render in progress and forgets the finished frame, so that the caller may
  // render by itself again with what the worker used.
  void drain();

 private:
  struct Frame {
    uint32_t width = 0;
    uint32_t height = 0;
    int kind = 0;
    std::vector<uint8_t> pixels;
  };
  void work();

  Render render_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Frame job_;
  Frame finished_;
  bool busy_ = false;
  bool finishedValid_ = false;
  bool stopping_ = false;
  std::thread worker_;  // last: started once the rest is made
};

}  // namespace tesselon::obs
