/*
 * Runs the host's float iteration with the suite held by a local cache, so the table stays
 * acquired until the iteration has returned.
 */
#include "plugin/iterate_float_pixels.h"

#include "plugin/suite_cache.h"

namespace tesselon {

PF_Err iterateFloatPixels(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                          const PF_Rect* area, void* refcon, PF_IteratePixelFloatFunc pix_fn,
                          PF_EffectWorld* dst) {
  SuiteCache suites(in_data->pica_basicP);
  // Throws if the suite is missing, before any pixel is visited.
  const PF_IterateFloatSuite1& iterator = suites.get<PF_IterateFloatSuite1>();
  return iterator.iterate(in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

}  // namespace tesselon
