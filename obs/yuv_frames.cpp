/*
 * Converts video frames between OBS formats and packed RGBA through swscale, keeping one cached
 * context per direction. The format table in pixelFormatOf decides what is supported: converts
 * asks it, and both directions refuse a format it maps to none. A conversion first refreshes its
 * context, then passes plane pointers and strides to sws_scale, which works directly in the
 * caller's memory. Because a call may replace or reconfigure its context, calls in the same
 * direction on one object must not overlap.
 */
#include "obs/yuv_frames.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace tesselon::obs {
namespace {

// A format added here must also be listed in planeCount if it has several planes, and in planeRows
// if its chroma has half height; otherwise it counts as one plane of full height.
AVPixelFormat pixelFormatOf(video_format format) {
  switch (format) {
    case VIDEO_FORMAT_I420: return AV_PIX_FMT_YUV420P;
    case VIDEO_FORMAT_NV12: return AV_PIX_FMT_NV12;
    case VIDEO_FORMAT_YVYU: return AV_PIX_FMT_YVYU422;
    case VIDEO_FORMAT_YUY2: return AV_PIX_FMT_YUYV422;
    case VIDEO_FORMAT_UYVY: return AV_PIX_FMT_UYVY422;
    case VIDEO_FORMAT_Y800: return AV_PIX_FMT_GRAY8;
    case VIDEO_FORMAT_I444: return AV_PIX_FMT_YUV444P;
    case VIDEO_FORMAT_BGR3: return AV_PIX_FMT_BGR24;
    case VIDEO_FORMAT_I422: return AV_PIX_FMT_YUV422P;
    case VIDEO_FORMAT_I40A: return AV_PIX_FMT_YUVA420P;
    case VIDEO_FORMAT_I42A: return AV_PIX_FMT_YUVA422P;
    case VIDEO_FORMAT_YUVA: return AV_PIX_FMT_YUVA444P;
    case VIDEO_FORMAT_I010: return AV_PIX_FMT_YUV420P10LE;
    case VIDEO_FORMAT_P010: return AV_PIX_FMT_P010LE;
    case VIDEO_FORMAT_I210: return AV_PIX_FMT_YUV422P10LE;
    case VIDEO_FORMAT_I412: return AV_PIX_FMT_YUV444P12LE;
    case VIDEO_FORMAT_YA2L: return AV_PIX_FMT_YUVA444P12LE;
    default: return AV_PIX_FMT_NONE;
  }
}

int coefficientsOf(YuvMatrix matrix) {
  switch (matrix) {
    case YuvMatrix::Bt601: return SWS_CS_ITU601;
    case YuvMatrix::Bt709: return SWS_CS_ITU709;
    case YuvMatrix::Bt2020: return SWS_CS_BT2020;
  }
  // Reached only by a value outside the enum; it gets the same matrix that FramePlanes has by
  // default.
  return SWS_CS_ITU709;
}

// Chroma interpolated bilinearly on the way in and taken from every pixel on the way out, with
// swscale's exact rounding and the same bits on every processor.
constexpr int kScaleFlags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP | SWS_BITEXACT;

// Prepares a same-size conversion between the frame's format and RGBA, reusing the context while
// the size, the format and the colours stay the same.
SwsContext* conversion(SwsContext* context, const FramePlanes& frame, bool toRgba) {
  const AVPixelFormat format = pixelFormatOf(frame.format);
  const int w = static_cast<int>(frame.width);
  const int h = static_cast<int>(frame.height);
  const AVPixelFormat source = toRgba ? format : AV_PIX_FMT_RGBA;
  const AVPixelFormat target = toRgba ? AV_PIX_FMT_RGBA : format;
  // When the size or a format differs, swscale frees the old context and returns another, so the
  // caller must store the result over its old pointer, even when it is null.
  context = sws_getCachedContext(context, w, h, source, w, h, target, kScaleFlags, nullptr, nullptr, nullptr);
  if (context == nullptr) return nullptr;
  // The cached context is matched by size, formats and flags, not by matrix or range, so these are
  // set again on every call.
  const int* coefficients = sws_getCoefficients(coefficientsOf(frame.matrix));
  const int yuvRange = frame.fullRange ? 1 : 0;
  // RGB is always full range; the YUV side has the frame's range and matrix.
  sws_setColorspaceDetails(context, coefficients, toRgba ? yuvRange : 1, coefficients, toRgba ? 1 : yuvRange, 0,
                           1 << 16, 1 << 16);
  return context;
}

void planesOf(const FramePlanes& frame, const uint8_t* planes[4], int strides[4]) {
  for (int i = 0; i < 4; ++i) {
    planes[i] = frame.data[i];
    strides[i] = static_cast<int>(frame.linesize[i]);
  }
}

}  // namespace

int planeCount(video_format format) {
  switch (format) {
    case VIDEO_FORMAT_I420:
    case VIDEO_FORMAT_I444:
    case VIDEO_FORMAT_I422:
    case VIDEO_FORMAT_I010:
    case VIDEO_FORMAT_I210:
    case VIDEO_FORMAT_I412: return 3;
    case VIDEO_FORMAT_NV12:
    case VIDEO_FORMAT_P010: return 2;
    case VIDEO_FORMAT_I40A:
    case VIDEO_FORMAT_I42A:
    case VIDEO_FORMAT_YUVA:
    case VIDEO_FORMAT_YA2L: return 4;
    // Packed and grey formats have one plane, unknown ones none.
    default: return YuvFrames::converts(format) ? 1 : 0;
  }
}

uint32_t planeRows(video_format format, int plane, uint32_t height) {
  const bool halfHeight = format == VIDEO_FORMAT_I420 || format == VIDEO_FORMAT_NV12 || format == VIDEO_FORMAT_I010 ||
                          format == VIDEO_FORMAT_P010 || format == VIDEO_FORMAT_I40A;
  const bool chroma = plane == 1 || plane == 2;  // a fourth plane is alpha, full height
  // With 4:2:0 and a height of 5, planes 1 and 2 have (5 + 1) / 2 = 3 rows. 4:2:2 halves only the
  // width, so its chroma keeps all 5.
  return halfHeight && chroma ? (height + 1) / 2 : height;
}

// A direction that was never used is still null, which sws_freeContext accepts.
YuvFrames::~YuvFrames() {
  sws_freeContext(toRgba_);
  sws_freeContext(fromRgba_);
}

bool YuvFrames::converts(video_format format) { return pixelFormatOf(format) != AV_PIX_FMT_NONE; }

bool YuvFrames::toRgba(const FramePlanes& frame, uint8_t* rgba) {
  // Refused before the context is touched, so a bad frame leaves the cached one usable.
  if (!converts(frame.format) || frame.width == 0 || frame.height == 0) return false;
  toRgba_ = conversion(toRgba_, frame, true);
  if (toRgba_ == nullptr) return false;
  const uint8_t* planes[4];
  int strides[4];
  planesOf(frame, planes, strides);
  uint8_t* const out[4] = {rgba, nullptr, nullptr, nullptr};
  const int outStrides[4] = {static_cast<int>(frame.width) * 4, 0, 0, 0};
  // sws_scale returns the number of rows written; anything but the full height counts as failure.
  return sws_scale(toRgba_, planes, strides, 0, static_cast<int>(frame.height), out, outStrides) ==
         static_cast<int>(frame.height);
}

// The const frame protects the plane pointers, not the pixels behind them, which are overwritten.
bool YuvFrames::fromRgba(const uint8_t* rgba, const FramePlanes& frame) {
  if (!converts(frame.format) || frame.width == 0 || frame.height == 0) return false;
  fromRgba_ = conversion(fromRgba_, frame, false);
  if (fromRgba_ == nullptr) return false;
  const uint8_t* const in[4] = {rgba, nullptr, nullptr, nullptr};
  const int inStrides[4] = {static_cast<int>(frame.width) * 4, 0, 0, 0};
  uint8_t* planes[4];
  int strides[4];
  // planesOf yields pointers to const, but swscale needs writable ones here.
  for (int i = 0; i < 4; ++i) {
    planes[i] = frame.data[i];
    strides[i] = static_cast<int>(frame.linesize[i]);
  }
  return sws_scale(fromRgba_, in, inStrides, 0, static_cast<int>(frame.height), planes, strides) ==
         static_cast<int>(frame.height);
}

}  // namespace tesselon::obs
