/*
 * Passes frames between the caller's thread and one worker through two buffers, job_ and
 * finished_. exchange fills job_ and sets busy_; the worker renders it with the mutex released,
 * swaps it into finished_ and clears busy_. While busy_ is set, exchange leaves job_ alone and
 * does not queue the new frame, so a slow render never builds up a backlog.
 */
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

void BehindRenderer::seed(const FrameKey& key, const uint8_t* bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    finished_.bytes.assign(bytes, bytes + key.bytes);
  } catch (const std::bad_alloc&) {
    finishedValid_ = false;
    return;
  }
  finished_.key = key;
  finishedValid_ = true;
}

bool BehindRenderer::exchange(const FrameKey& key, uint8_t* bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!busy_) {
    try {
      // The frame is copied in before the finished one overwrites the same bytes below, and busy_
      // is set last, so a failed resize leaves the worker idle.
      job_.bytes.resize(key.bytes);
      std::memcpy(job_.bytes.data(), bytes, key.bytes);
      job_.key = key;
      busy_ = true;
      changed_.notify_all();
    } catch (const std::bad_alloc&) {
      // This frame is not rendered; the finished one is still shown.
    }
  }
  if (!finishedValid_ || !(finished_.key == key)) return false;
  std::memcpy(bytes, finished_.bytes.data(), key.bytes);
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
    // Stopping is tested first, so a job handed over but not yet begun is dropped.
    if (stopping_) return;
    // The job is the worker's alone while busy_ is set.
    lock.unlock();
    render_(job_.key, job_.bytes.data());
    lock.lock();
    std::swap(job_, finished_);
    finishedValid_ = true;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace tesselon::obs
