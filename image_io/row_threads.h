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

// Sets the bytes to zero, in runs spread over the pool's threads: for fresh memory that one
// thread is about to fill, so that the system's faults on its first touch are spread too.
void clearOnThreads(void* bytes, std::size_t size);

}  // namespace tesselon
