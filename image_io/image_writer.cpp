#include "image_io/image_writer.h"

#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "image_io/channel_mapping.h"
#include "image_io/image_convert.h"
#include "image_io/image_formats.h"
#include "image_io/checked_file_proxy.h"
#include "image_io/compression_names.h"
#include "image_io/image_reader.h"
#include "image_io/memory_file.h"
#include "image_io/oiio_messages.h"
#include "image_io/row_threads.h"
#include "image_io/sibling_temp_file.h"

namespace tesselon {
namespace {

std::string formatDisplayName(std::string_view format);

Failure fileFailure(const std::filesystem::path& path, const std::string& reason) {
  return fail(path.string() + ": " + reason);
}

// libjpeg ends the whole process (exit) when asked for a larger image, so the limit
// is checked here first.
constexpr int32_t kJpegMaxDimension = 65500;
// OpenImageIO's JPEG 2000 writer makes files that do not read (no SOC marker) below this.
constexpr int32_t kJpeg2000MinDimension = 32;

bool isFolder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

OIIO::TypeDesc requestedType(std::string_view format, ImageDepth depth, bool halfFloat) {
  // Half holds too few bits for 16-bit host values, so OpenEXR files are float, or half for
  // float renders of half inputs.
  if (format == "openexr") {
    return halfFloat && depth == ImageDepth::Float ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::FLOAT;
  }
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

// The colour a pixel shows over black, opaque: for formats that hold no alpha.
PF_Pixel8 overBlack(const PF_Pixel8& p) {
  auto mul = [a = uint32_t(p.alpha)](uint8_t c) { return uint8_t((c * a + kHostFull8 / 2) / kHostFull8); };
  return {uint8_t(kHostFull8), mul(p.red), mul(p.green), mul(p.blue)};
}
PF_Pixel16 overBlack(const PF_Pixel16& p) {
  const uint32_t a = std::min<uint32_t>(p.alpha, kHostFull16);
  auto mul = [a](uint16_t c) { return uint16_t((std::min<uint32_t>(c, kHostFull16) * a + kHostFull16 / 2) / kHostFull16); };
  return {uint16_t(kHostFull16), mul(p.red), mul(p.green), mul(p.blue)};
}
PF_PixelFloat overBlack(const PF_PixelFloat& p) { return {1.0f, p.red * p.alpha, p.green * p.alpha, p.blue * p.alpha}; }

enum class AlphaStorage { Straight, Premultiplied, OverBlack };

// OpenImageIO's HEIF writer copies at least 256 bytes a row, also from a row that holds
// fewer (an image under 64 pixels wide): the values handed to any writer end with this much
// room, zeroed, so that no writer reads past them.
constexpr std::size_t kWriterSlackBytes = 1024;

// The file's channel values for one host pixel, in the type the writer stores: red, green,
// blue and (when the file has four channels) alpha.
template <class T, class P>
void filePixel(const P& p, AlphaStorage alpha, T* out) {
  if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>) {
    fileChannels(alpha == AlphaStorage::OverBlack ? overBlack(p) : p, out);
  } else {
    // Float and half files: worked out in float; half is then rounded to nearest, as
    // OpenImageIO's own conversion rounds, here on every thread rather than on one.
    float values[4];
    fileChannels(alpha == AlphaStorage::OverBlack ? overBlack(p) : p, values);
    if (alpha == AlphaStorage::Premultiplied) {
      for (int c = 0; c < 3; ++c) values[c] = premultipliedFromStraight(values[c], values[3]);
    }
    for (int c = 0; c < 4; ++c) out[c] = T(values[c]);
  }
}

// The file's values as the writer takes them: rows packed, the channels of each pixel
// together. They lie in a buffer of their own, or in the image's own memory (see inPlace).
template <class T>
struct FileValues {
  std::vector<T, UnclearedAllocator<T>> buffer;
  const T* data = nullptr;
};

template <class T>
FileValues<T> fileBuffer(const Image& image, int channels, AlphaStorage alpha) {
  const std::size_t values = image.pixelCount() * std::size_t(channels);
  FileValues<T> file;
  file.buffer.resize(values + kWriterSlackBytes / sizeof(T));  // every value set below
  std::fill(file.buffer.begin() + std::ptrdiff_t(values), file.buffer.end(), T(0));
  file.data = file.buffer.data();
  const std::size_t width = std::size_t(image.width());
  visitPixels(image, [&](auto pixels) {
    // Rows are independent: spread over OpenImageIO's threads, as its own conversions are.
    forEachRow(image.height(), [&](int32_t y) {
      T* out = file.buffer.data() + std::size_t(y) * width * std::size_t(channels);
      for (const auto& p : pixels.subspan(std::size_t(y) * width, width)) {
        T pixel[4];
        filePixel(p, alpha, pixel);
        for (int c = 0; c < channels; ++c) *out++ = pixel[c];
      }
    });
  });
  return file;
}

// Whether the file's values fit where the image's pixels are: four channels as wide as the
// host's (8-bit, 16-bit or float files of images of the same depth), so that each pixel's
// values take its own bytes. Rows shorter than the slack kept after a buffer are left to one
// (a writer may read that far past the last row).
template <class T>
bool fitsInPlace(const Image& image, int channels) {
  return channels == 4 && 4 * sizeof(T) == bytesPerPixel(image.depth()) && image.rowBytes() >= kWriterSlackBytes;
}

// The file's values made in the image's own memory, each pixel replaced by its own values, on
// OpenImageIO's threads: no fresh memory to take from the system (and clear) and give back,
// and no second pass over it. The image's pixels are the file's values afterwards.
template <class T>
FileValues<T> inPlace(Image& image, AlphaStorage alpha) {
  visitPixels(image, [&](auto pixels) {
    using P = typename decltype(pixels)::value_type;
    if constexpr (sizeof(P) == 4 * sizeof(T)) {
      auto* bytes = reinterpret_cast<std::byte*>(pixels.data());
      const std::size_t width = std::size_t(image.width());
      forEachRow(image.height(), [&](int32_t y) {
        std::byte* at = bytes + std::size_t(y) * width * sizeof(P);
        for (std::size_t x = 0; x < width; ++x, at += sizeof(P)) {
          P p;
          std::memcpy(&p, at, sizeof p);
          T values[4];
          filePixel(p, alpha, values);
          std::memcpy(at, values, sizeof values);
        }
      });
    }
  });
  FileValues<T> file;
  file.data = static_cast<const T*>(image.data());
  return file;
}

template <class T>
FileValues<T> fileValues(const Image& image, Image* reusable, int channels, AlphaStorage alpha) {
  if (reusable != nullptr && fitsInPlace<T>(*reusable, channels)) return inPlace<T>(*reusable, alpha);
  return fileBuffer<T>(image, channels, alpha);
}

std::string reasonGiven(const std::string& error) {
  const std::string line = oneLine(error);
  return line.empty() ? "the image library gives no reason" : line;
}

// The time as a calendar date in UTC; false past the calendar's years.
bool utcDate(int64_t seconds, std::tm& date) {
  const std::time_t t = std::time_t(seconds);
  return int64_t(t) == seconds && ::gmtime_r(&t, &date) != nullptr;
}

// What a header says beyond the pixels depends on the image and the options alone.
// OpenImageIO's OpenEXR and TIFF writers stamp the time of writing unless given a time (an
// empty one leaves the date out); the SGI writer fills its 80-byte image name from the
// description only, and otherwise leaves there what its memory held.
void describeFile(OIIO::ImageSpec& header, std::string_view format, const std::filesystem::path& path,
                  std::optional<int64_t> fileTime) {
  std::tm date{};
  if (fileTime && utcDate(*fileTime, date)) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", date.tm_year + 1900, date.tm_mon + 1,
                  date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec);
    header.attribute("DateTime", text);
  } else if (format == "openexr" || format == "tiff") {
    header.attribute("DateTime", "");
  }
  if (format == "sgi") header.attribute("ImageDescription", path.filename().string());
}

// OpenImageIO's RLA writer puts the time of writing into the header's 20-byte date field (at
// byte 528, as "Dec 31 17:02 2026") whatever it is told, so the field is written again: the
// given time, or none. 0, or the errno of the failure.
int setRlaDate(const std::string& file, std::optional<int64_t> fileTime) {
  constexpr off_t kDateField = 528;
  char field[20] = {};
  std::tm date{};
  if (fileTime && utcDate(*fileTime, date)) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%s %02d %02d:%02d %04d", kMonths[date.tm_mon], date.tm_mday,
                                     date.tm_hour, date.tm_min, date.tm_year + 1900);
    std::memcpy(field, text, std::size_t(std::clamp(length, 0, int(sizeof field) - 1)));
  }
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const bool whole = ::pwrite(fd, field, sizeof field, kDateField) == ssize_t(sizeof field);
  const int error = whole ? 0 : (errno != 0 ? errno : EIO);
  ::close(fd);
  return error;
}

// OpenImageIO's GIF writer writes the palette entries it does not use from its stack as it
// finds it; the stack below the caller is cleared first, so that they are zero.
[[gnu::noinline]] void clearStackBelow() {
  unsigned char area[64 * 1024];
  ::explicit_bzero(area, sizeof area);
}

// An output opened on a name, with the header it will be given.
struct WritePlan {
  std::unique_ptr<OIIO::ImageOutput> output;
  OIIO::ImageSpec header;
  AlphaStorage alpha = AlphaStorage::Straight;
  bool opened = false;  // the writer took the header and opened its file
};

// Opens, writes and closes; the file is closed when this returns, whatever happened.
// The file's values written in one go, or with progress in runs of rows, telling the part done
// after each (OpenImageIO's own callback comes once per 64 MB of pixels).
template <class T>
bool writeValues(OIIO::ImageOutput& output, OIIO::TypeDesc type, const FileValues<T>& values, int32_t width,
                 int32_t height, int channels, const std::function<void(float)>& progress) {
  if (!progress) return output.write_image(type, values.data);
  const std::size_t rowValues = std::size_t(width) * std::size_t(channels);
  // A quarter of the rows a run, in whole multiples of 64 rows (OpenEXR's and TIFF's blocks of
  // rows divide it). The TIFF and OpenEXR writers compress the blocks of one call in parallel
  // and wait for all of them before the next call, so a run must hold many blocks: runs of
  // 4 MB (128 rows of a 16-bit 4K frame, four TIFF strips) kept most threads idle.
  const int32_t run = std::max<int32_t>(64, (height / 4 + 63) / 64 * 64);
  for (int32_t y = 0; y < height; y += run) {
    const int32_t end = std::min(height, y + run);
    if (!output.write_scanlines(y, end, 0, type, values.data + std::size_t(y) * rowValues)) return false;
    progress(float(end) / float(height));
  }
  return true;
}

// reusable: the image itself when its memory may take the file's values (the caller gives it up).
Status writeThrough(WritePlan& plan, const std::filesystem::path& file, const Image& image, Image* reusable,
                    const std::filesystem::path& target, const std::function<void(float)>& progress = {}) {
  OIIO::ImageOutput& output = *plan.output;
  if (!output.open(file.string(), plan.header)) {
    return fileFailure(target, "cannot write the image (" + reasonGiven(output.geterror()) + ")");
  }
  plan.opened = true;
  const int channels = plan.header.nchannels;
  const int32_t width = image.width(), height = image.height();
  bool written = false;
  auto writeAs = [&](auto zero, OIIO::TypeDesc type) {
    using T = decltype(zero);
    return writeValues(output, type, fileValues<T>(image, reusable, channels, plan.alpha), width, height, channels,
                       progress);
  };
  switch (output.spec().format.basetype) {
    case OIIO::TypeDesc::UINT8: written = writeAs(uint8_t(0), OIIO::TypeDesc::UINT8); break;
    case OIIO::TypeDesc::UINT16: written = writeAs(uint16_t(0), OIIO::TypeDesc::UINT16); break;
    case OIIO::TypeDesc::HALF: written = writeAs(Imath::half(0.0f), OIIO::TypeDesc::HALF); break;
    default: written = writeAs(0.0f, OIIO::TypeDesc::FLOAT); break;
  }
  const std::string writeError = written ? std::string() : reasonGiven(output.geterror());
  clearStackBelow();
  const bool closed = output.close();
  // A successful close may leave a complaint behind (libtiff's EXIF directory); it
  // does not affect the pixels.
  const std::string closeError = reasonGiven(output.geterror());
  if (!written) return fileFailure(target, "cannot write the image (" + writeError + ")");
  if (!closed) return fileFailure(target, "cannot finish writing the image (" + closeError + ")");
  return success();
}

// Whether the writer writes through an I/O proxy of ours. TIFF's writer in OpenImageIO 2.4 loses
// its EXIF directory through one (the file has no valid directory then), so it writes by name.
bool takesCheckedProxy(const OIIO::ImageOutput& output) {
  return output.supports("ioproxy") && std::string_view(output.format_name()) != "tiff";
}

// Whether the file a writer made reads back whole as its format: a file cut short does not.
bool readsBackWhole(const WritePlan& plan, const std::string& file) {
  std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(plan.output->format_name());
  OIIO::ImageSpec header;
  if (!input || !input->open(file, header)) return false;
  std::vector<float, UnclearedAllocator<float>> values(std::size_t(header.image_pixels()) * std::size_t(header.nchannels));
  const bool whole = input->read_image(0, 0, 0, header.nchannels, OIIO::TypeDesc::FLOAT, values.data());
  (void)input->geterror();
  input->close();
  return whole;
}

// The writer the name's extension asks for; no look at the file itself.
Expected<std::unique_ptr<OIIO::ImageOutput>> writerNamedBy(const std::filesystem::path& path) {
  if (!path.has_extension()) {
    return fileFailure(path, "no file extension to choose the image format by (such as .png, .tif, .exr)");
  }
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path.string());
  if (!output) takeGlobalOiioError();
  const std::string notWritten = output ? whyNotWritten(output->format_name()) : std::string();
  if (!output || !notWritten.empty()) {
    // A format read but not written (PSD, camera raw, movies, PNM's .pfm, Zfile) is named as such.
    if (const std::string reader = readOnlyFormatOf(path.extension().string()); !reader.empty()) {
      return fileFailure(path, formatDisplayName(reader) + " files (" + path.extension().string() +
                                   ") can be read but not written" + (notWritten.empty() ? "" : ": " + notWritten) +
                                   " (--list-formats lists what can be written)");
    }
    return fileFailure(path, "unknown image format '" + path.extension().string() + "'");
  }
  return output;
}

Expected<std::unique_ptr<OIIO::ImageOutput>> outputFor(const std::filesystem::path& path) {
  Expected<std::unique_ptr<OIIO::ImageOutput>> output = writerNamedBy(path);
  if (output && isFolder(path)) return fileFailure(path, "is a folder");
  return output;
}

Expected<WritePlan> planWrite(const std::filesystem::path& path, int32_t width, int32_t height, ImageDepth depth,
                              const WriteOptions& options) {
  Expected<std::unique_ptr<OIIO::ImageOutput>> made = outputFor(path);
  if (!made) return Failure{made.error()};
  WritePlan plan;
  plan.output = std::move(made).value();
  const std::string_view format = plan.output->format_name();
  if (format == "jpeg" && (width > kJpegMaxDimension || height > kJpegMaxDimension)) {
    return fileFailure(path, "JPEG images are at most " + std::to_string(kJpegMaxDimension) + " pixels wide and high");
  }
  if (format == "jpeg2000" && (width < kJpeg2000MinDimension || height < kJpeg2000MinDimension)) {
    return fileFailure(path, "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                                 "; JPEG 2000 images are written at least " + std::to_string(kJpeg2000MinDimension) +
                                 " pixels wide and high");
  }
  const bool withAlpha = plan.output->supports("alpha");
  plan.alpha = !withAlpha ? AlphaStorage::OverBlack
                          : (format == "openexr" ? AlphaStorage::Premultiplied : AlphaStorage::Straight);
  plan.header = OIIO::ImageSpec(width, height, withAlpha ? 4 : 3, requestedType(format, depth, options.halfFloat));
  if (plan.alpha == AlphaStorage::Straight) plan.header.attribute("oiio:UnassociatedAlpha", 1);
  if (!options.compression.empty()) {
    if (Status known = checkCompression(format, formatDisplayName(format), options.compression); !known) {
      return fileFailure(path, known.error());
    }
    plan.header.attribute("compression", options.compression);
  }
  if (options.compressionQuality > 0) plan.header.attribute("CompressionQuality", options.compressionQuality);
  if (!options.colorSpace.empty()) plan.header.attribute("oiio:ColorSpace", options.colorSpace);
  describeFile(plan.header, format, path, options.fileTime);
  return plan;
}

Status writeOrThrow(const Image& image, Image* reusable, const std::filesystem::path& path, const WriteOptions& options) {
  if (image.empty()) return fileFailure(path, "the image to write has no pixels");
  Expected<WritePlan> plan = planWrite(path, image.width(), image.height(), image.depth(), options);
  if (!plan) return Failure{plan.error()};
  Expected<OutputTarget> target = resolveOutputTarget(path);
  if (!target) return Failure{target.error()};
  if (Status replaceable = checkReplaceable(target.value(), path, options.replace); !replaceable) return replaceable;

  Expected<SiblingTempFile> temp = SiblingTempFile::create(target.value().file);
  if (!temp) return Failure{temp.error()};
  const int fd = temp.value().descriptor();
  auto lostWrite = [&](int error) { return fileFailure(path, "cannot write the image (" + std::string(std::strerror(error)) + ")"); };
  OIIO::ImageOutput& output = *plan.value().output;
  if (takesCheckedProxy(output)) {
    CheckedFileProxy proxy(fd, temp.value().path().string());
    output.set_ioproxy(&proxy);
    // Through a proxy the name is only what the header records (DPX keeps it): the output's
    // own, not the temporary file's.
    const Status written =
        writeThrough(plan.value(), target.value().file.filename(), image, reusable, path, options.progress);
    plan.value().output.reset();  // done with the proxy before it goes
    // The system's reason comes first: the writer's own complaint, if any, follows from it.
    if (const int error = proxy.finish(); error != 0) return lostWrite(error);
    if (!written) return written;
  } else {
    // This writer opens its file by name: it writes into memory, from where the file gets
    // every byte by checked writes.
    Expected<MemoryFile> memory = MemoryFile::create();
    if (!memory) return fileFailure(path, "cannot write the image (" + memory.error() + ")");
    // In memory nothing but the file-size limit fails a write (or memory itself, which is not
    // told apart): under a limit, a writer that failed or a file that does not read back whole
    // ran into it.
    const Status written = writeThrough(plan.value(), memory.value().name(), image, reusable, path, options.progress);
    const bool underLimit = MemoryFile::underFileSizeLimit();
    if (!written && !(underLimit && plan.value().opened)) return written;
    if (underLimit && (!written || !readsBackWhole(plan.value(), memory.value().name()))) return lostWrite(EFBIG);
    if (std::string_view(plan.value().output->format_name()) == "rla") {
      if (const int error = setRlaDate(memory.value().name(), options.fileTime); error != 0) return lostWrite(error);
    }
    if (const int error = memory.value().copyTo(fd); error != 0) return lostWrite(error);
  }
  return temp.value().commit();
}

std::string formatDisplayName(std::string_view format) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"openexr", "OpenEXR"}, {"jpeg", "JPEG"}, {"jpeg2000", "JPEG 2000"}, {"targa", "Targa"}, {"heif", "HEIF"},
      {"webp", "WebP"},       {"fits", "FITS"}, {"softimage", "Softimage"}, {"ffmpeg", "Movie"},
      {"raw", "Camera raw"},  {"zfile", "Zfile"}};
  for (const auto& [oiio, shown] : kNames) {
    if (format == oiio) return std::string(shown);
  }
  std::string upper(format);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string typeName(OIIO::TypeDesc type) {
  switch (type.basetype) {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8: return "8-bit";
    case OIIO::TypeDesc::HALF: return "half float";
    case OIIO::TypeDesc::FLOAT: return "float";
    case OIIO::TypeDesc::DOUBLE: return "double";
    default: return std::to_string(type.size() * 8) + "-bit";
  }
}

bool holds(OIIO::TypeDesc stored, ImageDepth depth) {
  const bool isFloat = stored.basetype == OIIO::TypeDesc::FLOAT || stored.basetype == OIIO::TypeDesc::DOUBLE;
  switch (depth) {
    case ImageDepth::Bits8: return true;
    // 16-bit host values are k / 32768: any integer type of 16 bits or more, or float.
    case ImageDepth::Bits16: return isFloat || (stored.size() >= 2 && stored.basetype != OIIO::TypeDesc::HALF);
    case ImageDepth::Float: break;
  }
  return isFloat;
}

// The probe's size: JPEG 2000's writer makes files that do not read under 32 pixels a side;
// no larger, so that the probe stays far below any file-size limit a write could meet.
constexpr int32_t kProbeSize = 32;

Expected<OutputFormat> probeOrThrow(const std::filesystem::path& path, ImageDepth depth, const WriteOptions& options) {
  Expected<WritePlan> plan = planWrite(path, kProbeSize, kProbeSize, depth, options);
  if (!plan) return Failure{plan.error()};
  OutputFormat format;
  const std::string formatName = plan.value().output->format_name();
  format.name = formatDisplayName(formatName);
  // In memory: the probe needs no temporary folder, and leaves nothing on disk if it is
  // stopped half-way.
  Expected<MemoryFile> memory = MemoryFile::create();
  if (!memory) return fileFailure(path, "cannot try the format (" + memory.error() + ")");
  const Image probe(kProbeSize, kProbeSize, depth);
  // Written as the output will be: through a descriptor to the writers that take one.
  if (takesCheckedProxy(*plan.value().output)) {
    CheckedFileProxy proxy(memory.value().descriptor(), memory.value().name());
    plan.value().output->set_ioproxy(&proxy);
    const Status written = writeThrough(plan.value(), path.filename(), probe, nullptr, path);
    plan.value().output.reset();  // done with the proxy before it goes
    if (const int error = proxy.finish(); error != 0) {
      return fileFailure(path, "cannot try the format (" + std::string(std::strerror(error)) + ")");
    }
    if (!written) return Failure{written.error()};
  } else if (Status written = writeThrough(plan.value(), memory.value().name(), probe, nullptr, path); !written) {
    return Failure{written.error()};
  }
  // Read by the format's own reader: the memory file's name has no extension to go by.
  std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(formatName);
  OIIO::ImageSpec opened;
  if (!input || !input->open(memory.value().name(), opened)) {
    const std::string reason = input ? input->geterror() : takeGlobalOiioError();
    return fileFailure(path, "cannot read back what the format writes (" + reasonGiven(reason) + ")");
  }
  const OIIO::ImageSpec& back = input->spec();
  format.storedDepth = imageDepthOfFileType(back.format);
  // Half as asked for is the input's own type, not a loss.
  format.holdsDepth = holds(back.format, depth) || (options.halfFloat && back.format == OIIO::TypeDesc::HALF);
  format.storedType = typeName(back.format);
  format.holdsAlpha = back.nchannels >= 4 || back.alpha_channel >= 0;
  format.colorSpaceReadBack = back.get_string_attribute("oiio:ColorSpace");
  input->close();
  return format;
}

}  // namespace

Status checkOutputFormatName(const std::filesystem::path& path, const std::string& compression) {
  try {
    Expected<std::unique_ptr<OIIO::ImageOutput>> output = writerNamedBy(path);
    if (!output) return Failure{output.error()};
    if (compression.empty()) return success();
    const std::string format = output.value()->format_name();
    if (Status known = checkCompression(format, formatDisplayName(format), compression); !known) {
      return fileFailure(path, known.error());
    }
    return success();
  } catch (const std::exception& e) {
    return fileFailure(path, std::string("cannot try the format (") + e.what() + ")");
  }
}

Expected<OutputFormat> probeOutputFormat(const std::filesystem::path& path, ImageDepth depth, const WriteOptions& options) {
  try {
    return probeOrThrow(path, depth, options);
  } catch (const std::exception& e) {
    return fileFailure(path, std::string("cannot try the format (") + e.what() + ")");
  }
}

Status writeImage(const Image& image, const std::filesystem::path& path, const WriteOptions& options) {
  try {
    return writeOrThrow(image, nullptr, path, options);
  } catch (const std::bad_alloc&) {
    return fileFailure(path, "not enough memory to write the image");
  } catch (const std::exception& e) {
    return fileFailure(path, std::string("cannot write the image (") + e.what() + ")");
  }
}

Status writeImage(Image&& image, const std::filesystem::path& path, const WriteOptions& options) {
  Image given = std::exchange(image, Image());
  try {
    return writeOrThrow(given, &given, path, options);
  } catch (const std::bad_alloc&) {
    return fileFailure(path, "not enough memory to write the image");
  } catch (const std::exception& e) {
    return fileFailure(path, std::string("cannot write the image (") + e.what() + ")");
  }
}

}  // namespace tesselon
