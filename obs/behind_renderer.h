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

// What a frame's bytes hold, so that a finished frame is given back only to frames laid out as it
// is: the size, what the caller renders them as (its byte order or format), and the rest of the
// layout the caller needs to read them.
struct FrameKey {
  uint32_t width = 0;
  uint32_t height = 0;
  int kind = 0;
  uint32_t linesize[4] = {};
  bool fullRange = false;
  bool flip = false;
  int matrix = 0;
  size_t bytes = 0;  // how many bytes the frame is
  bool operator==(const FrameKey&) const = default;
};

// The key of a packed four-byte frame (RGBA, BGRA) of that size, rendered as kind.
inline FrameKey packedFrameKey(uint32_t width, uint32_t height, int kind) {
  FrameKey key;
  key.width = width;
  key.height = height;
  key.kind = kind;
  key.linesize[0] = width * 4;
  key.bytes = static_cast<size_t>(width) * height * 4;
  return key;
}

class BehindRenderer {
 public:
  // Renders a frame's bytes in place.
  using Render = std::function<void(const FrameKey& key, uint8_t* bytes)>;

  explicit BehindRenderer(Render render);
  BehindRenderer(const BehindRenderer&) = delete;
  BehindRenderer& operator=(const BehindRenderer&) = delete;
  ~BehindRenderer();

  // A finished frame to give back until the worker has finished one of its own (the last frame
  // rendered before the filter fell behind).
  void seed(const FrameKey& key, const uint8_t* bytes);

  // Hands the bytes to the worker when it is free, then writes the last finished frame of the
  // same key over them. False, with the bytes left as they are, when there is none.
  bool exchange(const FrameKey& key, uint8_t* bytes);

  // Waits for the render in progress and forgets the finished frame, so that the caller may
  // render by itself again with what the worker used.
  void drain();

 private:
  struct Frame {
    FrameKey key;
    std::vector<uint8_t> bytes;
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
