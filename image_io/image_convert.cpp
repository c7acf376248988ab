/*
 * Converts images between pixel depths and between colour spaces. Depth changes go from
 * convertDepth through convertInto, which fixes the target type, and visitPixels, which picks the
 * source type, down to one conversion per pixel. Colour changes build on that: the image goes to
 * float, through an OpenImageIO buffer and back to its own depth. checkColorConversion and
 * convertColorSpace both ask sameColorSpace first, and finish early when there is nothing to
 * convert.
 */
#include "image_io/image_convert.h"

#include <OpenImageIO/color.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "image_io/channel_mapping.h"
#include "image_io/oiio_messages.h"

namespace tesselon {

// The braces fill the pixel by position, so the order here must be that of the struct's fields;
// the five functions below do the same.
PF_Pixel8 toPixel8(const PF_Pixel16& p) {
  return {host8From16(p.alpha), host8From16(p.red), host8From16(p.green), host8From16(p.blue)};
}
PF_Pixel8 toPixel8(const PF_PixelFloat& p) {
  return {host8FromFloat(p.alpha), host8FromFloat(p.red), host8FromFloat(p.green), host8FromFloat(p.blue)};
}
PF_Pixel16 toPixel16(const PF_Pixel8& p) {
  return {host16From8(p.alpha), host16From8(p.red), host16From8(p.green), host16From8(p.blue)};
}
PF_Pixel16 toPixel16(const PF_PixelFloat& p) {
  return {host16FromFloat(p.alpha), host16FromFloat(p.red), host16FromFloat(p.green), host16FromFloat(p.blue)};
}
PF_PixelFloat toPixelFloat(const PF_Pixel8& p) {
  return {floatFrom8(p.alpha), floatFrom8(p.red), floatFrom8(p.green), floatFrom8(p.blue)};
}
PF_PixelFloat toPixelFloat(const PF_Pixel16& p) {
  return {floatFrom16(p.alpha), floatFrom16(p.red), floatFrom16(p.green), floatFrom16(p.blue)};
}

namespace {

template <class To, class From>
To convertPixel(const From& p) {
  // visitPixels compiles its callback for each source type, the target's own included, so this
  // branch must exist although convertDepth returns before using it.
  if constexpr (std::is_same_v<To, From>) {
    return p;
  } else if constexpr (std::is_same_v<To, PF_Pixel8>) {
    return toPixel8(p);
  } else if constexpr (std::is_same_v<To, PF_Pixel16>) {
    return toPixel16(p);
  } else {
    return toPixelFloat(p);
  }
}

template <class To>
void convertInto(const Image& source, Image& target) {
  std::span<To> out = target.pixels<To>();
  visitPixels(source, [&](auto in) {
    // The output's length is not consulted, so both images must have the same size, as
    // convertDepth arranges.
    std::transform(in.begin(), in.end(), out.begin(),
                   [](const auto& p) { return convertPixel<To>(p); });
  });
}

}  // namespace

Image convertDepth(const Image& image, ImageDepth depth) {
  if (image.depth() == depth) return image;
  Image converted(image.width(), image.height(), depth);
  switch (depth) {
    case ImageDepth::Bits8: convertInto<PF_Pixel8>(image, converted); break;
    case ImageDepth::Bits16: convertInto<PF_Pixel16>(image, converted); break;
    case ImageDepth::Float: convertInto<PF_PixelFloat>(image, converted); break;
  }
  return converted;
}

namespace {

OIIO::ColorConfig& colorConfig() {
  // Built on first use and kept until the program ends, so the configuration is loaded once.
  static OIIO::ColorConfig config;
  return config;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters of b as
  // a has. The casts keep tolower from getting negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::vector<std::string> knownColorSpaces() { return colorConfig().getColorSpaceNames(); }

bool sameColorSpace(const std::string& a, const std::string& b) {
  // The configuration's linear spaces go by several names ("linear", "Linear", "scene_linear").
  return equalIgnoringCase(a, b) || (colorConfig().isColorSpaceLinear(a) && colorConfig().isColorSpaceLinear(b));
}

Status checkColorConversion(const std::string& from, const std::string& to) {
  if (sameColorSpace(from, to)) return success();
  if (colorConfig().createColorProcessor(from, to) == nullptr) {
    (void)colorConfig().geterror();
    return fail("no conversion from colour space " + from + " to " + to + " (known: " + [] {
      std::string names;
      for (const std::string& name : knownColorSpaces()) names += (names.empty() ? "" : ", ") + name;
      return names;
    }() + ")");
  }
  return success();
}

Expected<Image> convertColorSpace(const Image& image, const std::string& from, const std::string& to) {
  if (sameColorSpace(from, to)) return image;
  const Image floats = convertDepth(image, ImageDepth::Float);
  // OpenImageIO's channels are red, green, blue, alpha; the host's alpha comes first.
  OIIO::ImageBuf buffer(OIIO::ImageSpec(image.width(), image.height(), 4, OIIO::TypeDesc::FLOAT));
  // A pixel with alpha 1 and colours 0.5, 0.25, 0 is stored as 0.5, 0.25, 0, 1; the loop after the
  // conversion puts in[3] first again.
  float* rgba = static_cast<float*>(buffer.localpixels());
  for (const PF_PixelFloat& p : floats.pixels<PF_PixelFloat>()) {
    *rgba++ = p.red, *rgba++ = p.green, *rgba++ = p.blue, *rgba++ = p.alpha;
  }
  // Source and target are the same buffer, so the conversion happens in place.
  if (!OIIO::ImageBufAlgo::colorconvert(buffer, buffer, from, to, /*unpremult=*/false)) {
    return fail("cannot convert from colour space " + from + " to " + to + " (" + oneLine(buffer.geterror()) + ")");
  }
  Image converted(image.width(), image.height(), ImageDepth::Float);
  const float* in = static_cast<const float*>(buffer.localpixels());
  for (PF_PixelFloat& p : converted.pixels<PF_PixelFloat>()) {
    p = {in[3], in[0], in[1], in[2]};
    in += 4;
  }
  // For 8- and 16-bit images, colours that the conversion moved outside 0..1 are clamped here; a
  // float image keeps them.
  return convertDepth(converted, image.depth());
}

}  // namespace tesselon
