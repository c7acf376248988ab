#include "obs/behind_renderer.h"

#include <cstring>
#include <new>
#include <utility>

namespace tesselon::obs {

BehindRenderer::BehindRenderer(Render render) : render_(std::move(render)), worker_([this] { work(); }) {}

BehindRenderer::~BehindRenderer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void BehindRenderer::seed(uint32_t width, uint32_t height, int kind, const uint8_t* pixels) {
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    finished_.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  } catch (const std::bad_alloc&) {
    finishedValid_ = false;
    return;
  }
  finished_.width = width;
  finished_.height = height;
  finished_.kind = kind;
  finishedValid_ = true;
}

bool BehindRenderer::exchange(uint32_t width, uint32_t height, int kind, uint8_t* pixels) {
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!busy_) {
    try {
      job_.pixels.resize(bytes);
      std::memcpy(job_.pixels.data(), pixels, bytes);
      job_.width = width;
      job_.height = height;
      job_.kind = kind;
      busy_ = true;
      changed_.notify_all();
    } catch (const std::bad_alloc&) {
      // This frame is not rendered; the finished one is still shown.
    }
  }
  if (!finishedValid_ || finished_.width != width || finished_.height != height || finished_.kind != kind) return false;
  std::memcpy(pixels, finished_.pixels.data(), bytes);
  return true;
}

void BehindRenderer::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  finishedValid_ = false;
}

void BehindRenderer::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (stopping_) return;
    // The job is the worker's alone while busy_ is set.
    lock.unlock();
    render_(job_.width, job_.height, job_.pixels.data());
    lock.lock();
    std::swap(job_, finished_);
    finishedValid_ = true;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace tesselon::obs
