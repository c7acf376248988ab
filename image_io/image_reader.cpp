#include "image_io/image_reader.h"

#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "image_io/channel_mapping.h"
#include "image_io/exr_structure.h"
#include "image_io/image_formats.h"
#include "image_io/jpeg_structure.h"
#include "image_io/movie_reader.h"
#include "image_io/oiio_messages.h"
#include "image_io/row_threads.h"

namespace tesselon {
namespace {

Failure fileFailure(const std::filesystem::path& path, const std::string& reason) {
  return fail(path.string() + ": " + reason);
}

Status checkReadableFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? fileFailure(path, "no such file") : fileFailure(path, std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) return fileFailure(path, "is a folder, not an image file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fileFailure(path, std::string("cannot open: ") + std::strerror(errno));
  ::close(fd);
  return success();
}

// Which of the file's channels become red, green, blue and alpha.
struct ChannelLayout {
  int colour[3] = {0, 0, 0};  // all three the same for grey
  int alpha = -1;             // -1: none, the image is opaque
  int blockEnd = 1;           // channels [0, blockEnd) are read in one pass
  bool alphaSeparate = false;  // alpha lies beyond the block and is read on its own
};

ChannelLayout layoutOf(const OIIO::ImageSpec& header) {
  ChannelLayout layout;
  const int count = header.nchannels;
  if (count >= 2) {
    layout.alpha = header.alpha_channel >= 0 && header.alpha_channel < count ? header.alpha_channel : -1;
    if (layout.alpha < 0 && count == 2) layout.alpha = 1;  // grey and alpha
  }
  int found = 0;
  int colours[3] = {0, 0, 0};
  for (int c = 0; c < count && found < 3; ++c) {
    if (c != layout.alpha) colours[found++] = c;
  }
  for (int i = 0; i < 3; ++i) layout.colour[i] = found >= 3 ? colours[i] : colours[0];
  layout.blockEnd = *std::max_element(layout.colour, layout.colour + 3) + 1;
  if (layout.alpha >= 0) {
    if (layout.alpha < 4) {
      layout.blockEnd = std::max(layout.blockEnd, layout.alpha + 1);
    } else {
      layout.alphaSeparate = true;
    }
  }
  return layout;
}

}  // namespace

ImageDepth imageDepthOfFileType(OIIO::TypeDesc type) {
  switch (type.basetype) {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8: return ImageDepth::Bits8;
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16:
    case OIIO::TypeDesc::UINT32:
    case OIIO::TypeDesc::INT32:
    case OIIO::TypeDesc::UINT64:
    case OIIO::TypeDesc::INT64: return ImageDepth::Bits16;
    default: return ImageDepth::Float;  // half, float, double
  }
}

namespace {

// The channel values as OpenImageIO hands them over for each depth.
template <class P> struct FileChannel;
template <> struct FileChannel<PF_Pixel8> {
  using Type = uint8_t;
  static constexpr OIIO::TypeDesc::BASETYPE kOiioType = OIIO::TypeDesc::UINT8;
};
template <> struct FileChannel<PF_Pixel16> {
  using Type = uint16_t;
  static constexpr OIIO::TypeDesc::BASETYPE kOiioType = OIIO::TypeDesc::UINT16;
};
template <> struct FileChannel<PF_PixelFloat> {
  using Type = float;
  static constexpr OIIO::TypeDesc::BASETYPE kOiioType = OIIO::TypeDesc::FLOAT;
};

uint8_t unpremultiply(uint8_t c, uint8_t a) {
  if (a == 0) return c;
  return uint8_t(std::min<uint32_t>(255, (uint32_t(c) * 255 + a / 2) / a));
}
uint16_t unpremultiply(uint16_t c, uint16_t a) {
  if (a == 0) return c;
  return uint16_t(std::min<uint64_t>(kFileFull16, (uint64_t(c) * kFileFull16 + a / 2) / a));
}
float unpremultiply(float c, float a) { return straightFromPremultiplied(c, a); }

PF_Pixel8 hostPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {a, r, g, b}; }
PF_Pixel16 hostPixel(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
  return {hostFromFile16(a), hostFromFile16(r), hostFromFile16(g), hostFromFile16(b)};
}
PF_PixelFloat hostPixel(float r, float g, float b, float a) { return {a, r, g, b}; }

template <class T> constexpr T opaqueValue();
template <> constexpr uint8_t opaqueValue<uint8_t>() { return 255; }
template <> constexpr uint16_t opaqueValue<uint16_t>() { return uint16_t(kFileFull16); }
template <> constexpr float opaqueValue<float>() { return 1.0f; }

struct Windows {
  int32_t width, height;    // of the image made: the display window
  int64_t offsetX, offsetY;  // where the data window's first pixel lands in it
};

Windows windowsOf(const OIIO::ImageSpec& header) {
  if (header.full_width > 0 && header.full_height > 0) {
    return {header.full_width, header.full_height, int64_t(header.x) - header.full_x, int64_t(header.y) - header.full_y};
  }
  return {header.width, header.height, 0, 0};
}

// The decoder's reason in parentheses, when it gives one (a PPM of a header alone gives none).
Failure corruptImage(const std::filesystem::path& path, const std::string& error) {
  const std::string reason = oneLine(error);
  return fileFailure(path, "corrupt or truncated image" + (reason.empty() ? std::string() : " (" + reason + ")"));
}

// Whether every channel of the file is stored as half.
bool storedAsHalf(const OIIO::ImageSpec& header) {
  if (header.channelformats.empty()) return header.format == OIIO::TypeDesc::HALF;
  return std::all_of(header.channelformats.begin(), header.channelformats.end(),
                     [](OIIO::TypeDesc type) { return type == OIIO::TypeDesc::HALF; });
}

// Reads the file's values as Stored (the host depth's own channel type, or half for a float
// render of a half file) and makes the host's pixels. A half file is read as half and widened
// here, row by row on OpenImageIO's threads: widening is exact, and OpenImageIO would do it on
// the calling thread alone.
template <class P, class Stored = typename FileChannel<P>::Type>
Expected<Image> readPixels(OIIO::ImageInput& input, const std::filesystem::path& path,
                           OIIO::TypeDesc storedType = FileChannel<P>::kOiioType) {
  using T = typename FileChannel<P>::Type;
  const OIIO::ImageSpec& header = input.spec();
  const ChannelLayout layout = layoutOf(header);
  const std::size_t dataPixels = std::size_t(header.width) * std::size_t(header.height);

  // A Targa file's alpha type says what its fourth channel is: only type 4 is premultiplied
  // colour; 0 to 2 (no alpha, undefined), 3 (straight) and none (a version 1 file) leave the
  // colour as stored.
  const bool targaStraight = std::string_view(input.format_name()) == "targa" &&
                             header.get_int_attribute("targa:alpha_type", 0) != 4;
  const bool premultiplied =
      layout.alpha >= 0 && header.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0 && !targaStraight;
  const Windows windows = windowsOf(header);
  // Where the data covers the whole image every pixel is set below, and the image need not be
  // cleared first (a pass over all of its memory on one thread); otherwise what lies outside
  // the data is transparent black.
  const bool dataCoversImage = windows.offsetX == 0 && windows.offsetY == 0 && windows.width == header.width &&
                               windows.height == header.height;
  Image image = dataCoversImage ? Image::uncleared(windows.width, windows.height, depthOf<P>())
                                : Image(windows.width, windows.height, depthOf<P>());
  const std::size_t stride = std::size_t(layout.blockEnd);
  const std::size_t storedPixelBytes = stride * sizeof(Stored);

  // The host's pixel from the file's values of one pixel (and its alpha when read apart).
  auto hostPixelOf = [&](const Stored* channels, const Stored* alpha) {
    T a = opaqueValue<T>();
    if (alpha != nullptr) {
      a = T(*alpha);
    } else if (layout.alpha >= 0) {
      a = T(channels[layout.alpha]);
    }
    T r = T(channels[layout.colour[0]]), g = T(channels[layout.colour[1]]), b = T(channels[layout.colour[2]]);
    if (premultiplied) {
      r = unpremultiply(r, a);
      g = unpremultiply(g, a);
      b = unpremultiply(b, a);
    }
    return hostPixel(r, g, b, a);
  };

  // Where the data covers the image and alpha comes with the other channels, the file's values
  // are read into the image's own memory (they take no more room than its pixels) and widened
  // there; otherwise into a block of their own. OpenImageIO fills them on this thread; their
  // memory's pages are first taken from the system on the pool's threads (each first write of a
  // page costs a fault that clears it), so that the faults of a large image do not all fall on
  // one thread.
  const bool inPlace = dataCoversImage && !layout.alphaSeparate;
  PixelVector<Stored> block;
  std::byte* values = static_cast<std::byte*>(image.data());
  if (!inPlace) {
    block.resize(dataPixels * stride);
    values = reinterpret_cast<std::byte*>(block.data());
  }
  clearOnThreads(values, dataPixels * storedPixelBytes);
  if (!input.read_image(0, 0, 0, layout.blockEnd, storedType, values)) {
    return corruptImage(path, input.geterror());
  }
  PixelVector<Stored> separateAlpha;
  if (layout.alphaSeparate) {
    separateAlpha.resize(dataPixels);
    if (!input.read_image(0, 0, layout.alpha, layout.alpha + 1, storedType, separateAlpha.data())) {
      return corruptImage(path, input.geterror());
    }
  }
  if (std::string_view(input.format_name()) == "jpeg" && jpegEndsEarly(path)) {
    return fileFailure(path, "corrupt or truncated image (the JPEG data stops before its end)");
  }

  if (inPlace) {
    // Each pixel's values are copied out before its pixel is stored over them and the items of
    // later pixels.
    expandInPlace(dataPixels, storedPixelBytes, sizeof(P), [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        Stored channels[4];
        std::memcpy(channels, values + k * storedPixelBytes, storedPixelBytes);
        const P pixel = hostPixelOf(channels, nullptr);
        std::memcpy(values + k * sizeof(P), &pixel, sizeof pixel);
      }
    });
    return image;
  }
  const Stored* stored = block.data();
  // Rows are independent: spread over OpenImageIO's threads, as its own conversions are.
  forEachRow(header.height, [&](int32_t j) {
    const int64_t y = windows.offsetY + j;
    if (y < 0 || y >= windows.height) return;
    std::span<P> row = image.row<P>(int32_t(y));
    for (int32_t i = 0; i < header.width; ++i) {
      const int64_t x = windows.offsetX + i;
      if (x < 0 || x >= windows.width) continue;
      const std::size_t index = std::size_t(j) * std::size_t(header.width) + std::size_t(i);
      row[std::size_t(x)] =
          hostPixelOf(stored + index * stride, layout.alphaSeparate ? separateAlpha.data() + index : nullptr);
    }
  });
  return image;
}

Status checkHeader(const OIIO::ImageSpec& header, const std::filesystem::path& path, uint64_t maxPixels,
                   const char* limitSetting) {
  if (header.deep) return fileFailure(path, "deep images are not supported");
  if (header.depth > 1) return fileFailure(path, "volume images are not supported");
  if (header.width <= 0 || header.height <= 0 || header.nchannels <= 0) {
    return fileFailure(path, "the image has no pixels");
  }
  const Windows windows = windowsOf(header);
  const uint64_t dataPixels = uint64_t(header.width) * uint64_t(header.height);
  const uint64_t shownPixels = uint64_t(windows.width) * uint64_t(windows.height);
  if (dataPixels > maxPixels || shownPixels > maxPixels) {
    const bool dataLarger = dataPixels > shownPixels;
    const int32_t w = dataLarger ? header.width : windows.width;
    const int32_t h = dataLarger ? header.height : windows.height;
    return fileFailure(path, "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels, more than the limit of " + std::to_string(maxPixels) + " pixels" +
                                 (limitSetting != nullptr ? std::string(" (") + limitSetting + " raises it)" : ""));
  }
  return success();
}

// The file opened and its header checked, before any pixel memory is allocated.
Expected<std::unique_ptr<OIIO::ImageInput>> openChecked(const std::filesystem::path& path,
                                                        const ImageReadOptions& options) {
  if (Status readable = checkReadableFile(path); !readable) return Failure{readable.error()};
  // Checked before the decoder sees the file, which would allocate what the header declares.
  if (exrAttributeOutgrowsFile(path)) {
    return fileFailure(path, "corrupt OpenEXR header: an attribute is larger than the file");
  }
  if (jpegIptcOutgrowsItsBlock(path)) {
    return fileFailure(path, "corrupt JPEG metadata: an IPTC record is longer than the block that holds it");
  }

  // Straight alpha is asked for so that PNG and TIFF pixels arrive as stored; files
  // whose alpha is premultiplied then lack the attribute and are divided out above.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  if (isMovieOfFfmpegOnly(path)) {
    return fileFailure(path, "is a movie, whose frames are read as a movie input's, not as an image");
  }
  std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path.string(), &config);
  if (!input) {
    return fileFailure(path, "not an image file that can be read, or corrupt (" + takeGlobalOiioError() + ")");
  }
  if (Status fits = checkHeader(input->spec(), path, options.maxPixels, options.limitSetting); !fits) {
    return Failure{fits.error()};
  }
  return input;
}

Expected<Image> readOrThrow(const std::filesystem::path& path, const ImageReadOptions& options) {
  Expected<std::unique_ptr<OIIO::ImageInput>> opened = openChecked(path, options);
  if (!opened) return Failure{opened.error()};
  OIIO::ImageInput& input = *opened.value();
  ImageDepth depth = imageDepthOfFileType(input.spec().format);
  if (depth == ImageDepth::Bits16 && options.depth == ImageDepth::Float) depth = ImageDepth::Float;
  Expected<Image> image = [&]() -> Expected<Image> {
    switch (depth) {
      case ImageDepth::Bits8: return readPixels<PF_Pixel8>(input, path);
      case ImageDepth::Bits16: return readPixels<PF_Pixel16>(input, path);
      case ImageDepth::Float: break;
    }
    if (storedAsHalf(input.spec())) return readPixels<PF_PixelFloat, Imath::half>(input, path, OIIO::TypeDesc::HALF);
    return readPixels<PF_PixelFloat>(input, path);
  }();
  input.close();
  (void)input.geterror();  // a closing complaint after a good read changes nothing
  return image;
}

// What an image description says of the channels and their type, for an image of the given size
// from the reader of the given format.
ImageHeader headerOf(const OIIO::ImageSpec& description, int32_t width, int32_t height, std::string format) {
  ImageHeader header;
  header.width = width;
  header.height = height;
  header.channels = description.nchannels;
  header.depth = imageDepthOfFileType(description.format);
  header.storedType = description.format.c_str();
  header.format = std::move(format);
  return header;
}

// A movie that OpenImageIO does not open, as ffprobe describes it; read as OpenImageIO reads
// the other movies: 8 bits or 16, alpha when the pixel format has it.
Expected<ImageHeader> movieHeader(const std::filesystem::path& path, const ImageReadOptions& options) {
  if (Status readable = checkReadableFile(path); !readable) return Failure{readable.error()};
  Expected<MovieStreamHeader> probed = probeMovie(path);
  if (!probed) return Failure{probed.error()};
  const MovieStreamHeader& stream = probed.value();
  OIIO::ImageSpec layout(stream.width, stream.height, stream.alpha ? 4 : 3,
                       stream.bitDepth > 8 ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::UINT8);
  if (Status fits = checkHeader(layout, path, options.maxPixels, options.limitSetting); !fits) return Failure{fits.error()};
  // Named as OpenImageIO names its movie reader.
  ImageHeader header = headerOf(layout, stream.width, stream.height, "FFmpeg movie");
  header.movie = true;
  header.frames = stream.frames;
  return header;
}

Expected<ImageHeader> readHeaderOrThrow(const std::filesystem::path& path, const ImageReadOptions& options) {
  if (isMovieOfFfmpegOnly(path)) return movieHeader(path, options);
  Expected<std::unique_ptr<OIIO::ImageInput>> opened = openChecked(path, options);
  if (!opened) return Failure{opened.error()};
  const OIIO::ImageSpec& description = opened.value()->spec();
  const Windows windows = windowsOf(description);
  ImageHeader header = headerOf(description, windows.width, windows.height, opened.value()->format_name());
  header.colorSpace = description.get_string_attribute("oiio:ColorSpace");
  header.movie = description.get_int_attribute("oiio:Movie", 0) != 0;
  if (header.movie) {
    header.frames = std::max(0, description.get_int_attribute("oiio:subimages", 0));
    // An animated GIF does not say how many frames it holds; its subimages are counted.
    if (header.frames == 0) {
      while (opened.value()->seek_subimage(int(header.frames), 0)) ++header.frames;
      (void)opened.value()->geterror();
    }
  }
  opened.value()->close();
  (void)opened.value()->geterror();
  return header;
}

}  // namespace

Expected<ImageHeader> readImageHeader(const std::filesystem::path& path, const ImageReadOptions& options) {
  try {
    return readHeaderOrThrow(path, options);
  } catch (const std::bad_alloc&) {
    return fileFailure(path, "not enough memory to read the image's header");
  } catch (const std::exception& e) {
    return fileFailure(path, std::string("cannot read the image (") + e.what() + ")");
  }
}

Expected<Image> readImage(const std::filesystem::path& path, const ImageReadOptions& options) {
  try {
    return readOrThrow(path, options);
  } catch (const std::bad_alloc&) {
    return fileFailure(path, "not enough memory to read the image");
  } catch (const std::exception& e) {
    return fileFailure(path, std::string("cannot read the image (") + e.what() + ")");
  }
}

}  // namespace tesselon
