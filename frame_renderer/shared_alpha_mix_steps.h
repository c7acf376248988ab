// The bilinear mix of 8-bit samples whose four taps share one alpha A other than 0, in float
// lanes that hold all four channels of a pixel side by side, where the double lanes of
// fused_rows_body.h hold one channel of several pixels.
//
// No include guard: included once per lane width. The includer defines MixFloats, MixInts and
// MixDoubles, float, int32_t and double vector types of one number of lanes.
//
// What it computes. The per-pixel sampler's colour for such taps is floor((S + 2^31) / 2^32),
// S = gy R0 + hy R1, where Rj = gx c0j + hx c1j is a row's mix (hx = fx, gx = 65536 - fx, the
// same for y; c the channel's taps). With T = S / 2^16 = R0 + (R1 - R0) hy / 2^16, that is
// floor((floor(T) + 2^15) / 2^16), the shift of the integer floor(T) + 2^15 by 16.
// - Rj is exact in float: each product is an integer below 2^24 (at most 255 x 65536), and so is
//   their sum, which every float below 2^24 holds.
// - R1 - R0 is an integer below 2^24 in magnitude, exact; hy / 2^16 is exact. The float T' of
//   (R1 - R0) x (hy / 2^16) + R0 makes two roundings of values below 2^24 in magnitude, where the
//   spacing of floats is at most 1: each errs by at most 1/2, so |T' - T| <= 1 (a fused
//   multiply-add would err by 1/2 at most; the bound below holds for both).
// - Then trunc(T') is floor(T) - 1, floor(T) or floor(T) + 1 (T >= 0, and a T' in (-1, 0)
//   truncates to 0 = floor(T)). m = trunc(T') + 2^15 shifts to the exact result unless m and
//   floor(T) + 2^15 lie on two sides of a multiple of 2^16, which needs m's low 16 bits to be 0
//   or 0xFFFF. Lanes with those bits are marked, and the caller takes exactSharedAlphaMix for
//   their batch. For fractions spread evenly that is about 2 channels in 65536; where the four
//   taps are equal, or the y fraction is 0, T' is exact, and a lane is marked only where its
//   exact m has those bits (never for equal taps, whose m ends in 0x8000; for half a lane's
//   taps at a fraction of exactly 1/2, the ties, which round up).
// m is below 2^24, so its bits 16 to 23 are the result and its top byte is 0. Alpha comes out as
// A (its Rj are A x 65536), and lanes whose taps are 0 as 0.

struct SharedAlphaMix {
  MixInts rounded;  // m
  MixInts marked;   // all bits set where the rounding may have crossed
};

// c.. are the taps' channels (integers 0 to 255), hx and hy the fractions (0 to 65535).
[[gnu::always_inline]] inline SharedAlphaMix sharedAlphaMix(MixFloats c00, MixFloats c10, MixFloats c01,
                                                            MixFloats c11, MixFloats hx, MixFloats hy) {
  const MixFloats gx = 65536.0f - hx;
  const MixFloats top = c00 * gx + c10 * hx;
  const MixFloats bottom = c01 * gx + c11 * hx;
  const MixFloats mixed = (bottom - top) * (hy * 0x1p-16f) + top;
  const MixInts m = __builtin_convertvector(mixed, MixInts) + 32768;
  return {m, ((m + 1) & 0xFFFF) < 2};
}

// m exactly, with T in double: R1 - R0 (below 2^24 in magnitude) times hy / 2^16 is a multiple
// of 2^-16 below 2^40 in magnitude, and R0 + that product, at least 0 and below 2^24, is one as
// well, so both hold in double's 53 bits. About twice the instructions of sharedAlphaMix.
[[gnu::always_inline]] inline MixInts exactSharedAlphaMix(MixFloats c00, MixFloats c10, MixFloats c01, MixFloats c11,
                                                          MixFloats hx, MixFloats hy) {
  const MixFloats gx = 65536.0f - hx;
  const MixFloats top = c00 * gx + c10 * hx;
  const MixFloats bottom = c01 * gx + c11 * hx;
  const MixDoubles mixed = __builtin_convertvector(bottom - top, MixDoubles) *
                               __builtin_convertvector(hy * 0x1p-16f, MixDoubles) +
                           __builtin_convertvector(top, MixDoubles);
  return __builtin_convertvector(mixed, MixInts) + 32768;
}
