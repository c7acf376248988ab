#pragma once
// OBS's frames in formats other than 8-bit RGBA (the YUV formats cameras and movies hand over,
// packed BGR) converted to packed RGBA8888 for the frame renderer and back into the frame's own
// planes, with libswscale. RGB-to-RGB is exact; YUV is not: 8-bit RGB does not hold every
// YUV triple, chroma shared between pixels (4:2:0, 4:2:2) is averaged back from four or two
// pixels, and 10- and 12-bit samples pass through 8 bits.
#include <cstdint>

#include <media-io/video-io.h>

struct SwsContext;

namespace tesselon::obs {

// The YUV-to-RGB matrix of a frame.
enum class YuvMatrix { Bt601, Bt709, Bt2020 };

// One frame's planes as OBS lays them out.
struct FramePlanes {
  video_format format = VIDEO_FORMAT_NONE;
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t* data[MAX_AV_PLANES] = {};
  uint32_t linesize[MAX_AV_PLANES] = {};
  bool fullRange = false;
  YuvMatrix matrix = YuvMatrix::Bt709;
};

// The planes of a converted format and the rows of each (chroma rows of 4:2:0 rounded up); 0
// planes for a format that is not converted.
int planeCount(video_format format);
uint32_t planeRows(video_format format, int plane, uint32_t height);

class YuvFrames {
 public:
  YuvFrames() = default;
  YuvFrames(const YuvFrames&) = delete;
  YuvFrames& operator=(const YuvFrames&) = delete;
  ~YuvFrames();

  // Whether frames of this format are converted (RGBA, BGRA and BGRX are rendered as they are
  // and are not).
  static bool converts(video_format format);

  // The frame into rgba (width x height pixels, rows without padding; alpha 255 where the
  // format has none). False when the format is not converted or swscale fails.
  bool toRgba(const FramePlanes& frame, uint8_t* rgba);
  // rgba back into the frame's planes, in the frame's format, range and matrix; alpha is
  // dropped where the format has none.
  bool fromRgba(const uint8_t* rgba, const FramePlanes& frame);

 private:
  SwsContext* toRgba_ = nullptr;
  SwsContext* fromRgba_ = nullptr;
};

}  // namespace tesselon::obs
