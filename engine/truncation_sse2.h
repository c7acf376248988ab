#pragma once
// _mm_cvttpd_epi32: two doubles truncated to int32 in the low lanes, zeros above, and
// INT32_MIN (0x80000000) for a value that int32 cannot hold or a NaN, as x86 gives. Where SSE2
// is emulated on WebAssembly's SIMD (emscripten), the intrinsic is a scalar loop of lrint
// calls; wasm's own saturating truncation does it in one instruction, and a mask restores x86's
// result for the values it would saturate.
#include <emmintrin.h>

#include <cstdint>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace tesselon {

[[gnu::always_inline]] inline __m128i truncatedToInt32(__m128d values) {
#if defined(__wasm_simd128__)
  const v128_t v = reinterpret_cast<v128_t>(values);
  const v128_t truncated = wasm_i32x4_trunc_sat_f64x2_zero(v);
  // Both lanes' doubles that truncate into int32: -2^31 - 1 < value < 2^31 (false for NaN).
  const v128_t inRange = wasm_v128_and(wasm_f64x2_gt(v, wasm_f64x2_splat(-2147483649.0)),
                                       wasm_f64x2_lt(v, wasm_f64x2_splat(2147483648.0)));
  // The 64-bit lane masks narrowed to the two low 32-bit lanes; the high lanes keep the zeros.
  const v128_t keep = wasm_i32x4_shuffle(inRange, wasm_i32x4_splat(-1), 0, 2, 4, 4);
  return reinterpret_cast<__m128i>(wasm_v128_bitselect(truncated, wasm_i32x4_splat(INT32_MIN), keep));
#else
  return _mm_cvttpd_epi32(values);
#endif
}

}  // namespace tesselon
