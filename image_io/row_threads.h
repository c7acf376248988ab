#pragma once
// Work on an image's rows spread over OpenImageIO's thread pool.
#include <OpenImageIO/function_view.h>

#include <cstddef>
#include <cstdint>

namespace tesselon {

// Calls rowTask(y) for every y in [0, rows), the rows split into about twice as many runs of
// adjacent rows as the pool has threads, and returns when all are done. (OpenImageIO's
// parallel_for with its default options gives each task at least 1024 items, so the rows of a
// 4K frame ran as two tasks and those of a 1080p frame as one.)
void forEachRow(int32_t rows, OIIO::function_view<void(int32_t)> rowTask);

// Calls convert(begin, end) for runs of the items [0, count) that lie packed in memory,
// sourceBytes each, and become results packed in the same memory, resultBytes each (at least
// sourceBytes): item k's result goes where items from k × resultBytes / sourceBytes on lie. The
// items are taken in waves from the end, each wave's runs on the pool's threads, a wave's results
// landing only on items converted before it; the last few thousand one at a time, from the last.
// For a conversion that widens an image's values where they were read, without a second image.
void expandInPlace(std::size_t count, std::size_t sourceBytes, std::size_t resultBytes,
                   OIIO::function_view<void(std::size_t, std::size_t)> convert);

// Sets the bytes to zero, in runs spread over the pool's threads: for fresh memory that one
// thread is about to fill, so that the system's faults on its first touch are spread too.
void clearOnThreads(void* bytes, std::size_t size);

}  // namespace tesselon
