/*
 * Counts heap allocations made through the global operator new while an AllocationCounting object
 * is alive, split by whether headless::insideHostCode() holds at the moment of the call. The
 * replaced operators at the end pass each request to allocate(), which tallies it and then takes
 * the memory from the C heap. The switch and both tallies are globals shared by all threads, so
 * use one object at a time: a second would reset the first's tallies, and the first to be
 * destroyed stops the counting for both.
 */
#include "harness/allocation_counting.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "headless_host/state/host_code_marker.h"

namespace tesselon::test_support {
namespace {

// Constant-initialized, so an operator new that runs during another file's static initialization
// already finds counting off.
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gPluginAllocations{0};
std::atomic<int64_t> gHostAllocations{0};

void countAllocation() {
  // Relaxed order is enough, as the tallies need only be atomic and guard no other data.
  if (!gCounting.load(std::memory_order_relaxed)) return;
  if (headless::insideHostCode()) {
    gHostAllocations.fetch_add(1, std::memory_order_relaxed);
  } else {
    gPluginAllocations.fetch_add(1, std::memory_order_relaxed);
  }
}

void* allocate(std::size_t size, std::size_t alignment) {
  // Counted before the memory is requested, so a failed allocation counts too.
  countAllocation();
  // malloc(0) may return null, which the throwing forms would report as std::bad_alloc.
  if (size == 0) size = 1;
  // aligned_alloc gets a size rounded up to a multiple of the alignment: 100 bytes at 64 become
  // 163 / 64 * 64 = 128.
  void* memory = alignment <= alignof(std::max_align_t)
                     ? std::malloc(size)
                     : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  return memory;
}

}  // namespace

AllocationCounting::AllocationCounting() {
  // The tallies are cleared before the switch goes on, so no counted allocation is wiped.
  gPluginAllocations = 0;
  gHostAllocations = 0;
  gCounting = true;
}

AllocationCounting::~AllocationCounting() { gCounting = false; }

AllocationCounts AllocationCounting::counts() const { return {gPluginAllocations.load(), gHostAllocations.load()}; }

}  // namespace tesselon::test_support

// Every form of the global operator new goes through the counter; delete matches malloc.
void* operator new(std::size_t size) {
  void* memory = tesselon::test_support::allocate(size, alignof(std::max_align_t));
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
// Forwards to the single-object form, so an array is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* memory = tesselon::test_support::allocate(size, static_cast<std::size_t>(alignment));
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tesselon::test_support::allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return tesselon::test_support::allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return tesselon::test_support::allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return tesselon::test_support::allocate(size, static_cast<std::size_t>(alignment));
}

// free() releases memory from both malloc and aligned_alloc, so the size and alignment passed to
// other forms can be ignored.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
