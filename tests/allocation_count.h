#pragma once
// Counts every heap allocation made through operator new in the test binary, for the tests that
// prove code allocates nothing per use. It replaces the global operators, so exactly one source
// file of a binary includes it.
#include <atomic>
#include <cstdlib>
#include <new>

namespace tesselon::testing {
inline std::atomic<long> allocationCount{0};
}  // namespace tesselon::testing

namespace tesselon::testing::detail {
// Out of line, so that the compiler does not pair the replaced operators with malloc and free.
[[gnu::noinline]] inline void* countedAllocate(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] inline void countedRelease(void* p) noexcept { std::free(p); }
}  // namespace tesselon::testing::detail

void* operator new(std::size_t size) { return tesselon::testing::detail::countedAllocate(size); }
void* operator new[](std::size_t size) { return tesselon::testing::detail::countedAllocate(size); }
void operator delete(void* p) noexcept { tesselon::testing::detail::countedRelease(p); }
void operator delete[](void* p) noexcept { tesselon::testing::detail::countedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { tesselon::testing::detail::countedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { tesselon::testing::detail::countedRelease(p); }
