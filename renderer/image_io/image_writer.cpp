/*
 * Writes an image to a file in the format its extension names. The path first selects an
 * OpenImageIO writer, then the header is settled from that format and the image's depth, and the
 * pixels go into a temporary sibling file that is committed onto the target only after a
 * successful write and close. Failures come back as a Status naming the target, and exceptions are
 * turned into the same form at the public entry point.
 */
#include "renderer/image_io/image_writer.h"

#include <OpenImageIO/imageio.h>
#include <sys/stat.h>

#include <new>
#include <string>
#include <vector>

#include "renderer/image_io/channel_mapping.h"
#include "renderer/image_io/image_convert.h"
#include "renderer/image_io/oiio_messages.h"
#include "renderer/image_io/sibling_temp_file.h"

namespace tesselon {
namespace {

Failure fileFailure(const std::filesystem::path& path, const std::string& reason) {
  return fail(path.string() + ": " + reason);
}

// libjpeg ends the whole process (exit) when asked for a larger image, so the limit
// is checked here first.
constexpr int32_t kJpegMaxDimension = 65500;

// stat follows links, so a link to a folder counts as one; a path that cannot be examined does
// not.
bool isFolder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// This is only a request: the writer may settle on another type when it opens, and writeThrough
// goes by that one.
OIIO::TypeDesc requestedType(std::string_view format, ImageDepth depth) {
  // Half holds too few bits for 16-bit host values, so OpenEXR files are always float.
  if (format == "openexr") return OIIO::TypeDesc::FLOAT;
  switch (depth) {
    case ImageDepth::Bits8: return OIIO::TypeDesc::UINT8;
    case ImageDepth::Bits16: return OIIO::TypeDesc::UINT16;
    case ImageDepth::Float: break;
  }
  // PNG's writer would otherwise take float as 8-bit.
  if (format == "png") return OIIO::TypeDesc::UINT16;
  return OIIO::TypeDesc::FLOAT;
}

// File channel values for one host pixel, in the type the writer stores.
void fileChannels(const PF_Pixel8& p, uint8_t* out) { out[0] = p.red, out[1] = p.green, out[2] = p.blue, out[3] = p.alpha; }
void fileChannels(const PF_Pixel16& p, uint8_t* out) { fileChannels(toPixel8(p), out); }
void fileChannels(const PF_PixelFloat& p, uint8_t* out) { fileChannels(toPixel8(p), out); }

// 8-bit values scale by 257 onto 16 bits exactly; host 16-bit values map by fileFromHost16.
void fileChannels(const PF_Pixel8& p, uint16_t* out) {
  // 257 is 65535 / 255, so 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
  out[0] = uint16_t(p.red * 257u), out[1] = uint16_t(p.green * 257u), out[2] = uint16_t(p.blue * 257u),
  out[3] = uint16_t(p.alpha * 257u);
}
void fileChannels(const PF_Pixel16& p, uint16_t* out) {
  out[0] = fileFromHost16(p.red), out[1] = fileFromHost16(p.green), out[2] = fileFromHost16(p.blue),
  out[3] = fileFromHost16(p.alpha);
}
void fileChannels(const PF_PixelFloat& p, uint16_t* out) {
  out[0] = file16FromFloat(p.red), out[1] = file16FromFloat(p.green), out[2] = file16FromFloat(p.blue),
  out[3] = file16FromFloat(p.alpha);
}

template <class P>
void fileChannels(const P& p, float* out) {
  const PF_PixelFloat f = toPixelFloat(p);
  out[0] = f.red, out[1] = f.green, out[2] = f.blue, out[3] = f.alpha;
}

// Builds the whole file image in memory, rows packed, in red, green, blue, alpha order. Four
// values are computed for each pixel, but with three channels the alpha is left out.
template <class T>
std::vector<T> fileBuffer(const Image& image, int channels, bool premultiply) {
  std::vector<T> buffer(image.pixelCount() * std::size_t(channels));
  visitPixels(image, [&](auto pixels) {
    T* out = buffer.data();
    T values[4];
    for (const auto& p : pixels) {
      fileChannels(p, values);
      if constexpr (std::is_same_v<T, float>) {
        // Colour 0.8 at alpha 0.5 is stored as 0.4. Only the float buffer does this, which
        // suffices because premultiplying is asked for OpenEXR alone, and that is requested as
        // float.
        if (premultiply) values[0] *= values[3], values[1] *= values[3], values[2] *= values[3];
      }
      for (int c = 0; c < channels; ++c) *out++ = values[c];
    }
  });
  return buffer;
}

// Opens, writes and closes; the file is closed when this returns, whatever happened.
Status writeThrough(OIIO::ImageOutput& output, const std::filesystem::path& file, const OIIO::ImageSpec& header,
                    const Image& image, bool premultiply, const std::filesystem::path& target) {
  if (!output.open(file.string(), header)) {
    return fileFailure(target, "cannot write the image (" + oneLine(output.geterror()) + ")");
  }
  const int channels = header.nchannels;
  bool written = false;
  // Chosen by the type the writer settled on in open, not the one requested: a 16-bit image for an
  // 8-bit format is reduced here by the host's own rounding. Types other than these two receive
  // floats for OpenImageIO to convert.
  switch (output.spec().format.basetype) {
    case OIIO::TypeDesc::UINT8:
      written = output.write_image(OIIO::TypeDesc::UINT8, fileBuffer<uint8_t>(image, channels, false).data());
      break;
    case OIIO::TypeDesc::UINT16:
      written = output.write_image(OIIO::TypeDesc::UINT16, fileBuffer<uint16_t>(image, channels, false).data());
      break;
    default:
      written = output.write_image(OIIO::TypeDesc::FLOAT, fileBuffer<float>(image, channels, premultiply).data());
      break;
  }
  // Read before closing, so that a message from close cannot mix with the one about the write.
  const std::string writeError = written ? std::string() : oneLine(output.geterror());
  const bool closed = output.close();
  // A successful close may leave a complaint behind (libtiff's EXIF directory); it
  // does not affect the pixels.
  const std::string closeError = oneLine(output.geterror());
  // A write failure is reported ahead of a close failure, since the second may merely follow from
  // the first.
  if (!written) return fileFailure(target, "cannot write the image (" + writeError + ")");
  if (!closed) return fileFailure(target, "cannot finish writing the image (" + closeError + ")");
  return success();
}

// Creating a writer looks only at the name and opens no file, so this also serves
// checkOutputFormat.
Expected<std::unique_ptr<OIIO::ImageOutput>> outputFor(const std::filesystem::path& path) {
  if (!path.has_extension()) {
    return fileFailure(path, "no file extension to choose the image format by (such as .png, .tif, .exr)");
  }
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path.string());
  if (!output) {
    // With no writer object to ask, the error sits in OpenImageIO's global state; it is taken out
    // here so that it does not turn up in a later message.
    takeGlobalOiioError();
    return fileFailure(path, "unknown image format '" + path.extension().string() + "'");
  }
  if (isFolder(path)) return fileFailure(path, "is a folder");
  return output;
}

// Everything that can be refused from the image and the name is checked before the temporary file
// is created. After that, each early return destroys temp uncommitted, which removes the file.
Status writeOrThrow(const Image& image, const std::filesystem::path& path) {
  if (image.empty()) return fileFailure(path, "the image to write has no pixels");
  Expected<std::unique_ptr<OIIO::ImageOutput>> made = outputFor(path);
  if (!made) return Failure{made.error()};
  std::unique_ptr<OIIO::ImageOutput> output = std::move(made).value();
  const std::string_view format = output->format_name();
  if (format == "jpeg" && (image.width() > kJpegMaxDimension || image.height() > kJpegMaxDimension)) {
    return fileFailure(path, "JPEG images are at most " + std::to_string(kJpegMaxDimension) + " pixels wide and high");
  }

  const bool withAlpha = output->supports("alpha");
  const bool premultiply = format == "openexr";
  OIIO::ImageSpec header(image.width(), image.height(), withAlpha ? 4 : 3, requestedType(format, image.depth()));
  // OpenImageIO takes colour to be premultiplied by alpha unless told otherwise, and the host's is
  // straight.
  if (withAlpha && !premultiply) header.attribute("oiio:UnassociatedAlpha", 1);

  Expected<SiblingTempFile> temp = SiblingTempFile::create(path);
  if (!temp) return Failure{temp.error()};
  // Writes to the temporary path but passes the target's too, so that errors name the file the
  // caller asked for.
  if (Status written = writeThrough(*output, temp.value().path(), header, image, premultiply, path); !written) {
    return written;
  }
  return temp.value().commit();
}

}  // namespace

Status checkOutputFormat(const std::filesystem::path& path) {
  Expected<std::unique_ptr<OIIO::ImageOutput>> made = outputFor(path);
  if (!made) return Failure{made.error()};
  return success();
}

// bad_alloc is caught first because it is itself a std::exception, and the general handler would
// otherwise hide the memory message.
Status writeImage(const Image& image, const std::filesystem::path& path) {
  try {
    return writeOrThrow(image, path);
  } catch (const std::bad_alloc&) {
    return fileFailure(path, "not enough memory to write the image");
  } catch (const std::exception& e) {
    return fileFailure(path, std::string("cannot write the image (") + e.what() + ")");
  }
}

}  // namespace tesselon
